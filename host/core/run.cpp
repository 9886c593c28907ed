#include "host/core/run.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/config_file.h"
#include "host/core/exit_status.h"
#include "host/core/front_ends.h"
#include "host/core/module.h"
#include "host/core/options.h"
#include "host/core/standard_output.h"
#include "host/core/stop_signals.h"
#include "host/version.h"

namespace host {

namespace {

// The window, its sound and SDL come with the window module, loaded for a window run only.
int run_in_window(const Options& o, const pc::Program& p) {
  static const auto entry = reinterpret_cast<decltype(&dosintros_run_window)>(
      module_entry(WINDOW_MODULE, "dosintros_run_window", "the window module"));
  return entry(&o, &p);
}

}  // namespace

int run(int argc, char** argv, const pc::Program& program, const About& about) {
  std::string self = argc > 0 ? argv[0] : program.name;
  if (std::size_t slash = self.rfind('/'); slash != std::string::npos) self.erase(0, slash + 1);
  const std::string config = default_config_path();
  Options o;
  try {
    o = parse_options(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), config);
  } catch (const OptionError& e) {
    std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
    return kStatusUsage;
  }
  if (o.help) {
    std::fputs(usage(self, about, config).c_str(), stdout);
    return flush_stdout(self) ? 0 : kStatusHostError;
  }
  if (o.version) {
    std::printf("%s %s\n", self.c_str(), DOSINTROS_VERSION);
    return flush_stdout(self) ? 0 : kStatusHostError;
  }
  catch_stop_signals();
  // a closed pipe on the standard output or stderr is a write error like a full disk:
  // the run goes on and finishes its captures, and its status says so
  signal(SIGPIPE, SIG_IGN);
  try {
    return o.headless ? run_headless(o, program) : run_in_window(o, program);
  } catch (const OptionError& e) {  // a capture that cannot be made, found before the run
    std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
    return kStatusUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
    return kStatusHostError;
  }
}

}  // namespace host

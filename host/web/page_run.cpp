// The front end every program's main() hands over to, on the page: the page starts the
// program with a command line as a shell would (`PROGRAM [OPTIONS] [--] [DOS
// ARGUMENTS...]`). `--headless` is the page's scripted mode.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/core/exit_status.h"
#include "host/core/front_ends.h"
#include "host/core/options.h"
#include "host/core/run.h"
#include "host/web/page.h"
#include "host/web/page_front.h"

namespace host {

int run(int argc, char** argv, const pc::Program& program, const About& /*about: the page says it*/) {
  int status = kStatusHostError;
  try {
    Options o = parse_options(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    status = o.headless ? run_headless(o, program) : run_page(o, program);
  } catch (const OptionError& e) {
    std::fprintf(stderr, "%s: %s\n", program.name, e.what());
    status = kStatusUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.name, e.what());
  }
  page_ended(status);
  return status;
}

}  // namespace host

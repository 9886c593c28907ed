/*
 * Opens playback streams through PulseOut against servers the tests choose with PULSE_SERVER. One
 * test points it at a socket that does not exist and expects no stream; the other starts a private
 * pulseaudio with a null sink and counts how often, and for how many frames, the fill callback is
 * called. The environment belongs to the whole process, so it must be set before a stream is
 * opened.
 */
#include "host/window/pulse_out.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/scratch_path.h"

// POSIX has the program declare this itself. Handing it to posix_spawnp gives the child the HOME
// and XDG_RUNTIME_DIR set just before.
extern char** environ;

namespace {

using host::PulseOut;
constexpr unsigned kRate = 48000;

PulseOut::Fill Silence() {
  return [](std::int16_t*, std::size_t) {};
}

TEST(PulseOut, NoStreamWhereNoServerAnswers) {
  std::string none = ScratchPath("no_server");
  setenv("PULSE_SERVER", ("unix:" + none).c_str(), 1);
  EXPECT_EQ(PulseOut::open("test", kRate, Silence()), nullptr);
  unsetenv("PULSE_SERVER");
}

// A PulseAudio server of the test's own with a null sink, ended with the test.
class NullSinkServer {
 public:
  explicit NullSinkServer(const std::string& dir) : dir_(dir) {
    mkdir(dir.c_str(), 0700);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + dir + "/sock").c_str(), 1);
    std::vector<std::string> args = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                     "--log-level=error", "-L",
                                     "module-null-sink sink_name=test rate=48000 format=s16le channels=2", "-L",
                                     "module-native-protocol-unix socket=" + dir + "/sock auth-anonymous=1"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // list ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A pid_ of 0 means that no server runs: started() reports it, and the destructor then has
    // nothing to signal.
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  }
  ~NullSinkServer() {
    if (pid_) {
      kill(pid_, SIGTERM);
      // Waits for the server to end before its directory is deleted.
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("PULSE_SERVER");
    std::filesystem::remove_all(dir_);
  }
  bool started() const { return pid_ != 0; }

 private:
  std::string dir_;
  pid_t pid_ = 0;
};

TEST(PulseOut, TheServerAsksForSeveralMillisecondsAtATime) {
  NullSinkServer server(ScratchPath("pulse"));
  if (!server.started()) GTEST_SKIP() << "no pulseaudio to run";
  // Atomic, because fill adds to them while the test's loop reads frames.
  std::atomic<std::size_t> requests{0}, frames{0};
  auto fill = [&](std::int16_t* lr, std::size_t n) {
    // A frame is a left and a right sample, so n frames are 2 * n values.
    std::fill(lr, lr + 2 * n, std::int16_t(1000));
    requests += 1;
    frames += n;
  };
  std::unique_ptr<PulseOut> out;
  // the server takes a moment to listen
  for (int tries = 0; !out && tries < 3000; ++tries) {
    // 3000 tries with 20 ms between them give the server about a minute.
    out = PulseOut::open("test", kRate, fill);
    if (!out) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(out, nullptr);
  while (frames < kRate / 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  out.reset();
  // the first request fills the whole buffer, each later one what the sink took since
  double mean_ms = 1000.0 * double(frames) / kRate / double(requests);
  // 24,000 frames are 500 ms of sound, so 125 requests for them would be just 4.0 ms each.
  EXPECT_GE(mean_ms, 4.0) << requests << " requests for " << frames << " frames";
}

}  // namespace

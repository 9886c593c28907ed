// The window's clock and a stop signal: paused, emulated time stands still and the
// session's look for a signal never comes, so the pause itself gives way to one.
#include "host/window/real_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>

#include "host/window/host_link.h"
#include "host/core/stop_signals.h"
#include "pc/vga.h"

namespace {

TEST(RealTime, StopSignalEndsAPause) {
  pc::Machine m;
  pc::install_vga(m);
  host::HostLink link;
  link.set_paused(true);
  host::RealTime clock(m, link, nullptr, 48000, [] { return false; });
  host::catch_stop_signals();
  std::raise(SIGINT);
  const pc::Time goal = pc::Vga::frame_end(3);
  auto paced = std::async(std::launch::async, [&] { return clock.pace(goal); });
  // the pace takes three frames of real time; a minute is for a busy machine, not a bound
  if (paced.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "still paused a minute after SIGINT";
    std::_Exit(1);  // the pace call never returns
  }
  EXPECT_EQ(paced.get().reached, goal) << "time goes on, so the session can stop the run";
}

}  // namespace

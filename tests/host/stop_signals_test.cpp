// A stop signal ends the run it came in, not the next one in the same process.
#include "host/core/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(StopSignals, EachRunStartsWithNoneCaught) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    host::catch_stop_signals();
    EXPECT_EQ(host::stop_signal(), 0) << "before " << signal;
    std::raise(signal);
    EXPECT_EQ(host::stop_signal(), signal);
  }
  host::catch_stop_signals();
  EXPECT_EQ(host::stop_signal(), 0) << "the last run's signal is gone";
}

}  // namespace

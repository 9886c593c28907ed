// A probe written as a DOS program would: it times loops of port reads and firmware
// calls with the interval timer (channel 0 in mode 2, the full 65536 count, read by
// latch) and checks that each pass takes what it takes on a PC.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/assemble.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program.h"

namespace pc {
namespace {

constexpr double kClockHz = 1193182;

// Channel 0 counts down from 65536 once a BIOS tick; a loop shorter than a tick is
// timed by the count alone.
void StartProbeTimer() {
  outportb(0x43, 0x34);  // channel 0, low then high, mode 2
  outportb(0x40, 0);
  outportb(0x40, 0);
}

std::uint16_t Count() {
  outportb(0x43, 0x00);
  std::uint8_t low = inportb(0x40);
  return std::uint16_t(low | inportb(0x40) << 8);
}

// Microseconds that `passes` runs of `body` take, as the probe measures it.
template <typename Body>
double TimeLoop(int passes, Body body) {
  std::uint16_t start = Count();
  for (int i = 0; i < passes; ++i) body();
  std::uint16_t end = Count();
  // the three accesses of one Count() fall inside the measured stretch
  return double(std::uint16_t(start - end)) / kClockHz * 1e6 - 3.0;
}

struct Probe : ::testing::Test {
  Probe() {
    assemble(m);
    StartProbeTimer();
  }
  Machine m;
  pc::Run run{m};
};

TEST_F(Probe, EveryPortReadTakesTheBusTimeWhetherOrNotItCanChange) {
  struct Case {
    std::uint16_t port;
    const char* what;
  };
  const Case cases[] = {
      {0x80, "nothing there (the POST code port)"}, {0x60, "keyboard data"}, {0x331, "MPU-401 status"},
      {0x3DA, "VGA input status"},                  {0x388, "OPL2 status"},
  };
  const double bus_us = double(m.port_cost) / double(kMicrosecond);
  for (const Case& c : cases) {
    for (int n : {1000, 20000}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(n) + " reads");
      double us = TimeLoop(n, [&] { inportb(c.port); });
      EXPECT_NEAR(us, n * bus_us, 0.05 * n * bus_us);
    }
  }
}

TEST_F(Probe, StatusCallsTakeTheirTimeSoThatAPollingLoopAdvancesTheClock) {
  struct Case {
    const char* what;
    std::uint8_t vector;
    std::uint16_t ax;
  };
  const Case cases[] = {
      {"INT 16h 01h, key waiting?", 0x16, 0x0100},
      {"INT 16h 11h, enhanced key waiting?", 0x16, 0x1100},
      {"INT 21h 0Bh, standard input status", 0x21, 0x0B00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto call = [&] {
      Regs r;
      r.ax = c.ax;
      int86(c.vector, r);
    };
    double one = TimeLoop(1000, call) / 1000;
    EXPECT_GE(one, 2.0) << "a few microseconds a call";
    EXPECT_LE(one, 50.0);
    // a loop of them costs that much a pass, however long it runs
    EXPECT_NEAR(TimeLoop(3000, call), 3000 * one, 0.05 * 3000 * one);
  }
}

TEST(ProbeLoops, AKeyPollingLoopEndsWhenTheKeyComes) {
  struct Case {
    const char* what;
    std::uint8_t vector;
    std::uint16_t ax;
  };
  const Case cases[] = {{"INT 16h 01h", 0x16, 0x0100}, {"INT 21h 0Bh", 0x21, 0x0B00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    pc::Run run{m};
    assemble(m);
    Scheduler::Timer& press = m.sched.add([&m] { m.keyboard->key_down(0x1C); });
    press.at(2 * kSecond);
    for (;;) {
      Regs r;
      r.ax = c.ax;
      int86(c.vector, r);
      if (c.vector == 0x16 ? !r.zero : r.al() == 0xFF) break;
    }
    EXPECT_GE(m.now(), 2 * kSecond);
    EXPECT_LT(m.now(), 2 * kSecond + 5 * kMillisecond);
  }
}

TEST(ProbeLoops, ALoopOfTimeOfDayCallsSeesTheClockMove) {
  // nothing but INT 21h 2Ch: the timer's interrupts come in as each call returns
  Machine m;
  assemble(m);
  pc::Run run{m};
  Regs r;
  r.ax = 0x2C00;
  int86(0x21, r);
  std::uint16_t first = r.dx;
  int calls = 0;
  do {
    r.ax = 0x2C00;
    int86(0x21, r);
    ++calls;
  } while (r.dx == first && calls < 1000000);
  EXPECT_NE(r.dx, first);
  EXPECT_LT(m.now(), 200 * kMillisecond) << "within a BIOS tick or two";
}

}  // namespace
}  // namespace pc

#include "pc/pit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

Time Clocks(std::int64_t n) { return period_time(n, Pit::kInputHz); }
// Halfway through clock n, where no rounding can move a read into a neighbour.
Time During(std::int64_t n) { return Clocks(n) + Clocks(1) / 2; }

// Channel 0 on a machine whose INT 8 notes the time of each interrupt.
struct Channel0 : ::testing::Test {
  Channel0() {
    m.set_vector(8, m.cpu.add_routine(0x5000, [this](Regs&) {
      ticks.push_back(m.now());
      m.pic.out(0x20, 0x20, m.now());
    }));
  }
  // A control word and a count at `t`, written straight to the device.
  void program(Time t, std::uint8_t control, std::uint16_t count) {
    m.wait_until(t);
    m.pit.out(0x43, control, t);
    if ((control & 0x30) != 0x20) m.pit.out(0x40, std::uint8_t(count), t);
    if ((control & 0x30) != 0x10) m.pit.out(0x40, std::uint8_t(count >> 8), t);
  }
  std::uint16_t read_both(Time t) {
    std::uint8_t low = m.pit.in(0x40, t);
    return std::uint16_t(low | m.pit.in(0x40, t) << 8);
  }
  Machine m;
  std::vector<Time> ticks;
};

TEST_F(Channel0, ModesCountAndInterruptAsThe8254Does) {
  struct Read {
    std::int64_t clocks;  // after the count was loaded
    std::uint16_t count;
  };
  struct Case {
    const char* what;
    std::uint8_t control;
    std::uint16_t count;
    std::vector<Read> reads;
    std::vector<std::int64_t> interrupts;  // in clocks after loading, over 3500 clocks
  };
  const Case cases[] = {
      {"mode 0: once at the end, then on through zero",
       0x30,
       1000,
       {{0, 1000}, {1, 999}, {999, 1}, {1000, 0}, {1001, 0xFFFF}, {3000, 0xF830}},
       {1000}},
      {"mode 2: from the count down to 1, once a count",
       0x34,
       1000,
       {{0, 1000}, {1, 999}, {999, 1}, {1000, 1000}, {2500, 500}},
       {1000, 2000, 3000}},
      {"mode 3: down by two, twice a count",
       0x36,
       1000,
       {{0, 1000}, {1, 998}, {499, 2}, {500, 1000}, {501, 998}, {1000, 1000}},
       {1000, 2000, 3000}},
      {"mode 3, an odd count: the first half a clock longer",
       0x36,
       1001,
       {{0, 1000}, {500, 0}, {501, 1000}, {1000, 2}, {1001, 1000}},
       {1001, 2002, 3003}},
      {"mode 1: waits for a gate edge that never comes", 0x32, 1000, {{0, 1000}, {2000, 1000}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Time start = m.now() + kMillisecond;
    program(start, k.control, k.count);
    ticks.clear();
    for (const Read& r : k.reads) {
      m.pit.out(0x43, 0x00, start + During(r.clocks));
      EXPECT_EQ(read_both(start + During(r.clocks)), r.count) << "after " << r.clocks << " clocks";
    }
    m.wait_until(start + Clocks(3500));
    std::vector<std::int64_t> got;
    for (Time t : ticks) got.push_back(std::llround(double(t - start) * double(Pit::kInputHz) / double(kSecond)));
    EXPECT_EQ(got, k.interrupts);
  }
}

TEST_F(Channel0, ASecondLatchKeepsTheFirstUntilItIsRead) {
  program(0, 0x34, 5000);
  m.pit.out(0x43, 0x00, During(100));
  m.pit.out(0x43, 0x00, During(300));  // ignored: the first is not read yet
  EXPECT_EQ(read_both(During(400)), 4900);
  m.pit.out(0x43, 0x00, During(600));  // now it takes
  EXPECT_EQ(read_both(During(700)), 4400);
  EXPECT_EQ(read_both(During(700)), 4300) << "no latch: the count as it runs";
}

TEST_F(Channel0, ReadsFollowTheAccessMode) {
  struct Case {
    const char* what;
    std::uint8_t control;             // mode 2; the count written is 0x13F0 in its access mode
    std::vector<std::uint8_t> bytes;  // read at 100 clocks, latched first
    std::uint8_t at_200;              // the first byte of a new latch at 200 clocks
  };
  const Case cases[] = {
      {"low byte only: every read is the low byte", 0x14, {0x8C, 0x8C}, 0x28},  // count 0x00F0
      {"high byte only", 0x24, {0x12, 0x12}, 0x12},                              // count 0x1300
      // count 0x13F0; the third read (of the running count) leaves the next on the high byte
      {"low then high", 0x34, {0x8C, 0x13, 0x8C}, 0x13},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    program(0, k.control, 0x13F0);
    m.pit.out(0x43, 0x00, During(100));
    for (std::uint8_t b : k.bytes) EXPECT_EQ(m.pit.in(0x40, During(100)), b);
    // the latch has been read out: a new one takes
    m.pit.out(0x43, 0x00, During(200));
    EXPECT_EQ(m.pit.in(0x40, During(200)), k.at_200);
  }
}

}  // namespace
}  // namespace pc

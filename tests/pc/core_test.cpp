#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program.h"

namespace pc {
namespace {

TEST(Memory, OffsetsWrapInsideTheSegment) {
  Machine m;
  m.mem.set_w(0x1000, 0xFFFF, 0xBEEF);
  EXPECT_EQ(m.mem.b(0x1000, 0xFFFF), 0xEF);
  EXPECT_EQ(m.mem.b(0x1000, 0x0000), 0xBE);  // not 0x2000:0000
  EXPECT_EQ(m.mem.b(0x2000, 0x0000), 0x00);
  EXPECT_EQ(m.mem.b(0xA000, 0x0010), m.mem.b(0xA001, 0x0000)) << "segments overlap by paragraphs";
}

TEST(Timer, DivisorSetsTheInt8Rate) {
  struct Case {
    std::uint16_t divisor;
    double hz;
  } cases[] = {{0, 18.2065}, {22512, 53.0020}, {1193, 1000.152}, {0x8000, 36.413}};
  for (const Case& c : cases) {
    Machine m;
    int ticks = 0;
    FarPtr isr = m.cpu.add_routine(0x5000, [&](Regs&) {
      ++ticks;
      m.out(0x20, 0x20);
    });
    m.set_vector(8, isr);
    m.out(0x43, 0x36);
    m.out(0x40, std::uint8_t(c.divisor));
    m.out(0x40, std::uint8_t(c.divisor >> 8));
    Time start = m.now();
    m.wait(10 * kSecond);
    double rate = ticks / (double(m.now() - start) / kSecond);
    EXPECT_NEAR(rate, c.hz, 0.11) << "divisor " << c.divisor;
  }
}

TEST(Timer, BiosHandlerCountsTicksAndAcknowledges) {
  Machine m;
  m.wait(kSecond);
  EXPECT_EQ(m.mem.d(0x40, 0x6C), 18u);
  EXPECT_EQ(m.pic.in_service(), 0);
}

TEST(Interrupts, HandlerIsNotReenteredBeforeItsEoi) {
  Machine m;
  int depth = 0, max_depth = 0, calls = 0;
  bool send_eoi = false;
  FarPtr isr = m.cpu.add_routine(0x5000, [&](Regs&) {
    ++calls;
    max_depth = std::max(max_depth, ++depth);
    m.sti();                 // even with interrupts enabled inside the handler...
    m.wait(30 * kMillisecond);   // ...a tick that comes meanwhile waits for the EOI
    if (send_eoi) m.out(0x20, 0x20);
    --depth;
  });
  m.set_vector(8, isr);
  m.wait(300 * kMillisecond);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(max_depth, 1);
  EXPECT_EQ(m.pic.in_service(), 1);
  send_eoi = true;
  m.pic.out(0x20, 0x20, m.now());
  m.wait(kSecond);
  EXPECT_GT(calls, 5);
  EXPECT_EQ(max_depth, 1);
}

TEST(Interrupts, ClearedFlagHoldsInterruptsBack) {
  Machine m;
  m.cli();
  m.wait(kSecond);
  EXPECT_EQ(m.mem.d(0x40, 0x6C), 0u);
  m.sti();
  EXPECT_EQ(m.mem.d(0x40, 0x6C), 1u) << "the waiting tick comes in at STI; the rest were merged";
}

TEST(Interrupts, SpareVectorsCanBeSetAndCalled) {
  Machine m;
  int called = 0;
  FarPtr h = m.cpu.add_routine(0x5000, [&](Regs& r) { called += r.ax; });
  m.set_vector(0x60, h);
  Regs r;
  r.ax = 7;
  m.interrupt(0x60, r);
  EXPECT_EQ(called, 7);
  EXPECT_EQ(m.vector(0x60), h);
  m.set_vector(0x61, FarPtr{0x1234, 0x5678});
  EXPECT_THROW(m.interrupt(0x61, r), MachineFault);
}

TEST(Polling, EveryReadCostsItsBusTimeEvenWhereNothingChanges) {
  Machine m;
  // nothing owns port 0x300: its value never changes, yet each read is a bus cycle
  while (m.mem.d(0x40, 0x6C) < 18) m.in(0x300);
  EXPECT_NEAR(double(m.now()) / kSecond, 18 / 18.2065, 0.01);
  // the only other accesses are the timer handler's end-of-interrupt writes
  EXPECT_EQ(m.now(), Time(m.port_accesses) * m.port_cost);
}

// A port whose reads hold for 100 us at a time; it counts the reads that reach it.
struct Holding : PortDevice {
  int reads = 0;
  std::uint8_t in(std::uint16_t, Time now) override {
    ++reads;
    return std::uint8_t(now / (100 * kMicrosecond));
  }
  void out(std::uint16_t, std::uint8_t, Time) override {}
  Time read_holds_until(std::uint16_t, Time now) override { return (now / (100 * kMicrosecond) + 1) * 100 * kMicrosecond; }
};

TEST(Polling, RepeatedReadsOfAHoldingPortAreAnsweredByTheMachineAtTheirBusTime) {
  struct Case {
    const char* what;
    void (*between)(Machine&, Scheduler::Timer&);
    int reads;  // that reach the device, of two
  };
  const Case cases[] = {
      {"nothing", [](Machine&, Scheduler::Timer&) {}, 1},
      {"a write to another port", [](Machine& m, Scheduler::Timer&) { m.out(0x301, 0); }, 2},
      {"a timer firing", [](Machine& m, Scheduler::Timer& t) { t.at(m.now() + kMicrosecond); }, 2},
      {"the hold running out", [](Machine& m, Scheduler::Timer&) { m.wait_until(100 * kMicrosecond); }, 2},
  };
  // the machine's own reads, and a program's (which pc::inportb answers inline)
  const struct {
    const char* what;
    std::uint8_t (*read)(Machine&);
  } readers[] = {{"the machine's", [](Machine& m) { return m.in(0x300); }},
                 {"a program's", [](Machine&) { return inportb(0x300); }}};
  for (const auto& r : readers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(r.what) + " read after " + c.what);
      Machine m;
      pc::Run run(m);
      m.cli();  // no BIOS clock in the way
      Holding dev;
      m.ports.map(0x300, 0x300, &dev, "holding");
      Scheduler::Timer& timer = m.sched.add([] {});
      m.wait_until(10 * kMicrosecond);
      EXPECT_EQ(r.read(m), 0);
      c.between(m, timer);
      Time before = m.now();
      std::uint64_t accesses = m.port_accesses;
      std::uint8_t second = r.read(m);
      EXPECT_EQ(m.now() - before, m.port_cost);
      EXPECT_EQ(m.port_accesses, accesses + 1);
      EXPECT_EQ(second, std::uint8_t(m.now() / (100 * kMicrosecond)));
      EXPECT_EQ(dev.reads, c.reads);
    }
  }
}

// A host that allows the machine time up to a deadline is asked again only there (or
// when a timer is due): a polling loop costs its bus time per read, not a host call.
// One that allows nothing past the goal is asked at every read, as before.
TEST(Pacing, TheHostIsAskedOnlyWhenItsAllowanceRunsOut) {
  struct Case {
    const char* what;
    Time allowance;   // past the goal, what the host lets the machine run without asking
    int most_calls;   // in 100 ms of polling
  };
  const Case cases[] = {
      {"up to the next 10 ms", 10 * kMillisecond, 10 + 2},
      {"nothing past the goal", 0, 100000 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m;
    m.cli();  // no BIOS clock in the way
    int calls = 0;
    Time last_goal = 0;
    m.pace = [&](Time goal) -> Paced {
      ++calls;
      EXPECT_GE(goal, last_goal) << "goals never go back";
      last_goal = goal;
      if (c.allowance == 0) return {goal, {}};
      return {goal, {}, (goal / c.allowance + 1) * c.allowance};
    };
    std::uint64_t before = m.port_accesses;
    while (m.now() < 100 * kMillisecond) m.in(0x300);
    EXPECT_EQ(m.now(), Time(m.port_accesses - before) * m.port_cost) << "every read still costs its bus time";
    EXPECT_LE(calls, c.most_calls);
    EXPECT_GE(calls, c.allowance ? 10 : 100000) << "the host is asked at each deadline";
  }
}

// Keys the host brings in at a call come at the time it reached, and the machine asks
// again at its next move, whatever it was allowed before.
TEST(Pacing, KeysFromTheHostEndTheAllowance) {
  Machine m;
  m.cli();
  std::vector<Time> asked;
  m.pace = [&](Time goal) -> Paced {
    asked.push_back(goal);
    if (asked.size() == 2) return {goal, {}};  // no allowance: the next move asks
    return {goal, {}, goal + 5 * kMillisecond};
  };
  m.in(0x300);                     // asks: allowed 5 ms on
  m.wait_until(4 * kMillisecond);  // inside: no call
  ASSERT_EQ(asked.size(), 1u);
  m.wait_until(6 * kMillisecond);  // past: asks, and this time nothing is allowed beyond
  ASSERT_EQ(asked.size(), 2u);
  m.in(0x300);
  EXPECT_EQ(asked.size(), 3u) << "the next read asks again";
  EXPECT_EQ(asked.back(), 6 * kMillisecond + m.port_cost);
}

// A trace sees each access of its device after it happened, in order, with the time
// and the byte; the other devices' ports are left alone, and the device still works.
TEST(Trace, ShowsEachAccessOfItsDeviceOnly) {
  Machine m;
  std::vector<PortAccess> seen;
  ASSERT_TRUE(m.ports.trace("pit", [&seen](const PortAccess& a) { seen.push_back(a); }));
  EXPECT_FALSE(m.ports.trace("gus", [](const PortAccess&) {}));
  m.out(0x43, 0x34);  // channel 0, low then high byte, mode 2
  m.out(0x40, 0x00);
  m.out(0x40, 0x10);
  m.out(0x21, 0xFE);  // the interrupt controller: not traced
  m.out(0x43, 0x00);  // latch
  std::uint8_t low = m.in(0x40);
  ASSERT_EQ(seen.size(), 5u);
  const struct {
    bool write;
    std::uint16_t port;
    std::uint8_t value;
  } want[] = {{true, 0x43, 0x34}, {true, 0x40, 0x00}, {true, 0x40, 0x10}, {true, 0x43, 0x00}, {false, 0x40, low}};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_STREQ(seen[i].device, "pit") << i;
    EXPECT_EQ(seen[i].write, want[i].write) << i;
    EXPECT_EQ(seen[i].port, want[i].port) << i;
    EXPECT_EQ(seen[i].value, want[i].value) << i;
    EXPECT_EQ(seen[i].time, Time(i < 3 ? i + 1 : i + 2) * m.port_cost) << i;
  }
  EXPECT_EQ(m.pit.divisor(), 0x1000u) << "the traced device took its writes";
  EXPECT_EQ(m.ports.devices(), (std::vector<std::string>{"pic", "pit"}));
}

}  // namespace
}  // namespace pc

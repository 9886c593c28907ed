/*
 * Presses keys on the emulated keyboard and watches the raw bytes at port 0x60, with their times,
 * below any BIOS translation. In most tests an INT 9 routine of the fixture reads and records
 * them; two mask IRQ 1 and poll the ports themselves. Keys come in by direct calls, from a
 * scheduled timer, or from the host through the pacing hook. Nothing is recorded until the test
 * lets emulated time pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc {
namespace {

struct Byte {
  Time at;
  std::uint8_t value;
};

// A keyboard whose INT 9 records each byte, and when it came, from port 0x60.
class KeyboardBytes : public ::testing::Test {
 protected:
  KeyboardBytes() : kb(install_keyboard(m)) {
    m.set_vector(0x09, m.cpu.add_routine(0x5000, [this](Regs&) {
      // The time is taken first, as the members are filled in order and the port read itself costs
      // time.
      bytes.push_back({m.now(), m.in(0x60)});
      // Without this end of interrupt the controller would hold back the next byte's interrupt.
      m.out(0x20, 0x20);
    }));
  }
  std::vector<std::uint8_t> values() const {
    std::vector<std::uint8_t> v;
    for (const Byte& b : bytes) v.push_back(b.value);
    return v;
  }
  Machine m;
  Keyboard& kb;
  std::vector<Byte> bytes;
};

// A code with 0xE0 in its high byte is sent as two bytes, and a release sets bit 7 of the last
// one, so 0xE047 going up gives E0 C7. Pressing a key that is down, or releasing one that is up,
// sends nothing.
TEST_F(KeyboardBytes, EachByteComesAloneOneMillisecondAfterThePrevious) {
  struct Event {
    bool down;
    std::uint16_t code;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;  // all at the same instant
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"Esc", {{true, 0x01}, {false, 0x01}}, {0x01, 0x81}},
      {"grey Home", {{true, 0xE047}, {false, 0xE047}}, {0xE0, 0x47, 0xE0, 0xC7}},
      {"keypad Home", {{true, 0x47}, {false, 0x47}}, {0x47, 0xC7}},
      {"Ctrl+Break", {{true, 0x1D}, {true, 0xE046}, {false, 0xE046}, {false, 0x1D}},
       {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}},
      {"a key already down", {{true, 0x1E}, {true, 0x1E}, {false, 0x1E}, {false, 0x1E}}, {0x1E, 0x9E}},
  };
  for (const Case& c : cases) {
    bytes.clear();
    // The record is emptied before this wait, so a stray byte left from the previous case would
    // show up in the comparison.
    m.wait(kSecond);
    Time start = m.now();
    for (const Event& e : c.events) e.down ? kb.key_down(e.code) : kb.key_up(e.code);
    m.wait(100 * kMillisecond);
    EXPECT_EQ(values(), c.bytes) << c.what;
    // Though the events come at one instant, byte i is due i gaps after the start: for Esc the
    // press at once and the release 1 ms later.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      EXPECT_NEAR(double(bytes[i].at - start), double(i * Keyboard::kByteGap), double(5 * kMicrosecond))
          << c.what << ", byte " << i;
  }
}

TEST_F(KeyboardBytes, DataPortKeepsTheLastByteAndTheNextWaitsUntilItIsRead) {
  m.out(0x21, 0x02);  // IRQ 1 masked: nobody takes the bytes
  EXPECT_EQ(m.in(0x64) & 1, 0);
  kb.key_down(0xE050);
  // Long enough for both bytes, yet only the prefix arrives, since the code waits for the port to
  // be read.
  m.wait(5 * kMillisecond);
  EXPECT_EQ(m.in(0x64) & 1, 1) << "a byte waits";
  EXPECT_EQ(m.in(0x60), 0xE0) << "the prefix is not overwritten by the code after it";
  EXPECT_EQ(m.in(0x64) & 1, 1) << "reading it let the keyboard send the code";
  EXPECT_EQ(m.in(0x60), 0x50);
  EXPECT_EQ(m.in(0x64) & 1, 0) << "reading the data port empties the output buffer";
  EXPECT_EQ(m.in(0x60), 0x50) << "...but the byte stays";
  kb.key_up(0xE050);
  m.wait(5 * kMillisecond);
  EXPECT_EQ(m.in(0x60), 0xE0);
  m.wait(5 * kMillisecond);
  EXPECT_EQ(m.in(0x60), 0xD0);
  EXPECT_TRUE(bytes.empty());
}

// Host input that comes in while the machine waits: the host's clock hands it over at
// the moment it came, and each byte still gets its own interrupt.
TEST_F(KeyboardBytes, HostInputDuringAWaitComesByteByByte) {
  bool typed = false;
  m.pace = [&](Time t) -> Paced {
    // Before 20 ms, and after the key was handed over, the host simply grants the goal. In between
    // it stops the machine at 20 ms, short of the goal, and the flag keeps the key from being
    // given twice.
    if (typed || t < 20 * kMillisecond) return {t, {}};
    typed = true;
    return {20 * kMillisecond, {{Keyboard::kBreak, true}}};
  };
  m.wait(200 * kMillisecond);
  // The host reports a single press of Break, and the release bytes follow without a key-up.
  ASSERT_EQ(values(), (std::vector<std::uint8_t>{0xE0, 0x46, 0xE0, 0xC6}));
  for (std::size_t i = 0; i < bytes.size(); ++i)
    EXPECT_NEAR(double(bytes[i].at), double(20 * kMillisecond + Time(i) * Keyboard::kByteGap), double(5 * kMicrosecond))
        << "byte " << i;
}

TEST_F(KeyboardBytes, PollingTheDataPortReadsOnceABusCycleUntilTheByte) {
  m.out(0x21, 0x02);  // IRQ 1 masked: the byte stays for the loop to see
  Scheduler::Timer& press = m.sched.add([this] { kb.key_down(0x01); });
  press.at(3 * kSecond);
  std::uint64_t before = m.port_accesses;
  Time start = m.now();
  while (m.in(0x60) != 0x01) {
  }
  // The count also takes in what interrupt handlers access during the loop, so the whole span is
  // made up of bus time.
  EXPECT_EQ(m.now() - start, Time(m.port_accesses - before) * m.port_cost);
  EXPECT_NEAR(double(m.now()), double(3 * kSecond), double(10 * kMicrosecond));
}

TEST_F(KeyboardBytes, OnlyTheLastKeyPressedRepeats) {
  Time start = m.now();
  kb.key_down(0x1E);                  // A at 0
  m.wait(1200 * kMillisecond);
  kb.key_down(0x30);                  // B at 1.2 s takes over the repeat
  m.wait(1000 * kMillisecond);
  kb.key_up(0x30);                    // and it stops with B, though A is still down
  m.wait(1000 * kMillisecond);
  kb.key_up(0x1E);
  m.wait(100 * kMillisecond);

  std::vector<Time> a, b;
  // Sorted by press codes, so the release bytes 0x9E and 0xB0 do not count as repeats.
  for (const Byte& x : bytes) {
    if (x.value == 0x1E) a.push_back(x.at - start);
    if (x.value == 0x30) b.push_back(x.at - start);
  }
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a[1] - a[0], Keyboard::kRepeatDelay);
  // Time counts picoseconds, so 91.7e9 is 91.7 ms. From 500 ms to 1200 ms that leaves room for 7
  // further repeats, as 700 / 91.7 is 7.6; for B, 500 / 91.7 is 5.5, hence 5.
  for (std::size_t i = 2; i < a.size(); ++i) EXPECT_NEAR(double(a[i] - a[i - 1]), 91.7e9, 0.1e9);
  EXPECT_LT(a.back(), 1200 * kMillisecond);
  EXPECT_EQ(a.size(), 1 + 1 + 7u) << "the press, then repeats at 500 ms and every 91.7 ms to 1.2 s";
  EXPECT_EQ(b.front(), 1200 * kMillisecond);
  EXPECT_EQ(b.size(), 1 + 1 + 5u) << "B repeats from 1.7 s until it goes up at 2.2 s";
  EXPECT_EQ(bytes.back().value, 0x9E);
  EXPECT_EQ(bytes[bytes.size() - 2].value, 0xB0) << "nothing repeats between B's release and A's";
}

}  // namespace
}  // namespace pc

/*
 * Presses keys on the simulated keyboard and reads them back as a program would, through INT 16h
 * and the BIOS data area. A key press becomes a stored key only as machine time passes and its
 * interrupt is handled, so the tests wait between pressing and looking. The fixture's type() does
 * both, bios() makes one INT 16h call, and drain() empties the buffer. Within a test the machine
 * is shared, so loops over cases must leave the buffer, locks and shifts as they found them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/dos_prompt.h"
#include "pc/keyboard.h"
#include "host/core/keynames.h"
#include "pc/machine.h"

namespace pc {
namespace {

// A PC with its BIOS data and keyboard, keys typed by name.
class BiosKeyboard : public ::testing::Test {
 protected:
  BiosKeyboard() : kb(install_keyboard(m)) { init_bios_data(m); }
  // Modifiers go down in order and come up in reverse around the key, and the wait lets the
  // interrupts be served. An unknown name fails the test but returns from this function only; the
  // caller carries on.
  void type(const std::string& name) {
    std::optional<host::KeyChord> chord = host::parse_key(name);
    ASSERT_TRUE(chord) << name;
    for (std::uint16_t mod : chord->modifiers) kb.key_down(mod);
    kb.key_down(chord->code);
    kb.key_up(chord->code);
    for (auto mod = chord->modifiers.rbegin(); mod != chord->modifiers.rend(); ++mod) kb.key_up(*mod);
    m.wait(20 * kMillisecond);
  }
  // The high byte of ax selects the function: 0x0100 is function 01h.
  Regs bios(std::uint16_t ax) {
    Regs r;
    r.ax = ax;
    m.interrupt(0x16, r);
    return r;
  }
  // Peeks with function 01h before each read, because function 00h would wait for a key on an
  // empty buffer. Grey keys therefore show their plain codes, such as 5000h for Down.
  std::vector<std::uint16_t> drain() {
    std::vector<std::uint16_t> keys;
    while (!bios(0x0100).zero) keys.push_back(bios(0x0000).ax);
    return keys;
  }
  // Must stay declared before kb, whose initializer installs the keyboard in this machine.
  Machine m;
  Keyboard& kb;
};

TEST_F(BiosKeyboard, KeysAreStoredAsCharacterAndScanCode) {
  struct Case {
    const char* key;
    std::uint16_t plain;     // function 00h
    std::uint16_t enhanced;  // function 10h
  } cases[] = {
      {"Down", 0x5000, 0x50E0},        {"KP2", 0x5000, 0x5000},       {"Up", 0x4800, 0x48E0},
      {"Esc", 0x011B, 0x011B},         {"Enter", 0x1C0D, 0x1C0D},     {"Space", 0x3920, 0x3920},
      {"a", 0x1E61, 0x1E61},           {"Shift+A", 0x1E41, 0x1E41},   {"Ctrl+A", 0x1E01, 0x1E01},
      {"Alt+X", 0x2D00, 0x2D00},       {"Ctrl+C", 0x2E03, 0x2E03},    {"1", 0x0231, 0x0231},
      {"Shift+1", 0x0221, 0x0221},     {"Alt+1", 0x7800, 0x7800},     {"F1", 0x3B00, 0x3B00},
      {"Shift+F10", 0x5D00, 0x5D00},   {"Alt+F12", 0x8C00, 0x8C00},   {"Shift+Tab", 0x0F00, 0x0F00},
      {"Ctrl+Right", 0x7400, 0x74E0},  {"Alt+Up", 0x9800, 0x9800},    {"Shift+KP8", 0x4838, 0x4838},
      {"Ctrl+Shift+A", 0x1E01, 0x1E01}, {"Backspace", 0x0E08, 0x0E08}, {"Delete", 0x5300, 0x53E0},
  };
  for (const Case& c : cases) {
    // Typed twice because each read takes one key away: the first goes to function 00h, the second
    // to 10h.
    type(c.key);
    type(c.key);
    EXPECT_EQ(bios(0x0000).ax, c.plain) << c.key;
    EXPECT_EQ(bios(0x1000).ax, c.enhanced) << c.key;
    EXPECT_EQ(m.mem.b(0x40, 0x17), 0) << c.key << ": every shift is up again";
  }
}

TEST_F(BiosKeyboard, LocksToggleOnThePressOnly) {
  struct Case {
    std::uint16_t lock;
    const char* key;
    std::uint16_t before, after;
  } cases[] = {
      {0x3A, "a", 0x1E61, 0x1E41},        // Caps Lock: capitals
      {0x3A, "Shift+A", 0x1E41, 0x1E61},  // ...and shift gives small letters
      {0x3A, "1", 0x0231, 0x0231},        // ...but not to the digits
      {0x45, "KP2", 0x5000, 0x5032},      // Num Lock: the keypad's digits
      {0x45, "Shift+KP2", 0x5032, 0x5000},
      {0x45, "Down", 0x5000, 0x5000},     // ...not the grey keys
  };
  for (const Case& c : cases) {
    type(c.key);
    kb.key_down(c.lock);
    m.wait(2 * kSecond);  // held: the repeats must not toggle it back and forth
    kb.key_up(c.lock);
    m.wait(20 * kMillisecond);
    type(c.key);
    // A second press turns the lock off again for the next case. Exactly two words are expected
    // afterwards, so the lock key itself must not store any.
    kb.key_down(c.lock);
    kb.key_up(c.lock);
    m.wait(20 * kMillisecond);
    EXPECT_EQ(drain(), (std::vector<std::uint16_t>{c.before, c.after})) << c.key;
  }
}

// The BIOS ring has 16 words but holds 15 keys, since a full ring would otherwise look like an
// empty one. The h is lost and g is the last key kept.
TEST_F(BiosKeyboard, AFullBufferDropsTheSixteenthKey) {
  const std::string keys = "qwertyuiopasdfgh";
  for (char c : keys) type(std::string(1, c));
  std::vector<std::uint16_t> got = drain();
  ASSERT_EQ(got.size(), 15u);
  EXPECT_EQ(got.front() & 0xFF, 'q');
  EXPECT_EQ(got.back() & 0xFF, 'g');
  type("j");
  EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x246A}) << "room again after reading";
}

TEST_F(BiosKeyboard, CtrlBreakCallsInt1bAndEmptiesTheBuffer) {
  int breaks = 0;
  m.set_vector(0x1B, m.cpu.add_routine(0x5000, [&](Regs&) { ++breaks; }));
  type("a");
  type("b");
  type("Ctrl+Break");
  EXPECT_EQ(breaks, 1);
  // Bit 7 of 40:71 is the BIOS break flag.
  EXPECT_EQ(m.mem.b(0x40, 0x71) & 0x80, 0x80);
  EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x0000}) << "the typed keys are gone; an empty key wakes a reader";
  // A keyboard interrupt left in service would hold back the ones after it.
  EXPECT_EQ(m.pic.in_service(), 0) << "the handler sent its EOI";
}

TEST_F(BiosKeyboard, ShiftFlagsFollowTheKeysHeld) {
  // Codes with E0 in the high byte are the extended keys, such as the right Ctrl and Alt. Flags
  // add up: left shift 2, Ctrl 4 and Alt 8 give 0Eh.
  struct Case {
    std::vector<std::uint16_t> held;
    std::uint8_t flags;
  } cases[] = {
      {{0x2A}, 0x02}, {{0x36}, 0x01}, {{0x1D}, 0x04}, {{0xE01D}, 0x04}, {{0x38}, 0x08}, {{0xE038}, 0x08},
      {{0x1D, 0xE01D}, 0x04}, {{0x2A, 0x1D, 0x38}, 0x0E}, {{0xE02A}, 0x00},  // the keyboard's own shift
  };
  for (const Case& c : cases) {
    for (std::uint16_t k : c.held) kb.key_down(k);
    m.wait(10 * kMillisecond);
    EXPECT_EQ(bios(0x0200).al(), c.flags);
    for (std::uint16_t k : c.held) kb.key_up(k);
    m.wait(10 * kMillisecond);
    EXPECT_EQ(bios(0x0200).al(), 0);
  }
  // Both Ctrl keys share flag 04h, so releasing one must not clear it while the other is down.
  kb.key_down(0x1D);
  kb.key_down(0xE01D);
  kb.key_up(0x1D);
  m.wait(10 * kMillisecond);
  EXPECT_EQ(bios(0x0200).al(), 0x04) << "the right Ctrl still holds";
  // Has no wait of its own; the one inside the following type() covers it.
  kb.key_up(0xE01D);

  type("Insert");
  EXPECT_EQ(bios(0x0200).al(), 0x80) << "Insert toggles its mode";
  type("KP0");
  EXPECT_EQ(bios(0x0200).al(), 0x00) << "as does the keypad's Insert";
  EXPECT_EQ(drain(), (std::vector<std::uint16_t>{0x5200, 0x5200})) << "and both are keys as well";
}

TEST_F(BiosKeyboard, PeekLeavesTheKeyAndSetsZeroWhenNoneWaits) {
  EXPECT_TRUE(bios(0x0100).zero);
  type("Down");
  Regs peek = bios(0x0100);
  EXPECT_FALSE(peek.zero);
  EXPECT_EQ(peek.ax, 0x5000);
  // The same waiting key reads as 5000h through function 01h and 50E0h through 11h, so peeking
  // with one must not alter what the other sees.
  EXPECT_EQ(bios(0x1100).ax, 0x50E0);
  EXPECT_EQ(bios(0x0000).ax, 0x5000);
  EXPECT_TRUE(bios(0x0100).zero);
}

TEST_F(BiosKeyboard, ReadingWaitsUntilAKeyComes) {
  Scheduler::Timer& press = m.sched.add([this] { kb.key_down(0x1C); });
  press.at(m.now() + 2 * kSecond);
  // The call is made with interrupts off, yet the key and the clock both arrive by interrupt, so
  // the BIOS has to enable them while it waits and restore the flag on return. Two seconds at
  // 18.2065 ticks each give 36 whole ticks.
  m.cli();
  Time start = m.now();
  EXPECT_EQ(bios(0x0000).ax, 0x1C0D);
  EXPECT_NEAR(double(m.now() - start), double(2 * kSecond), double(kMillisecond));
  EXPECT_FALSE(m.cpu.interrupts_enabled) << "the caller's flag comes back";
  EXPECT_EQ(m.mem.d(0x40, 0x6C), 36u) << "the timer kept ticking meanwhile";
}

// After the program, the prompt ignores the keys it left and waits for the next one.
TEST_F(BiosKeyboard, ThePromptWaitsForANewKey) {
  type("a");
  const Time start = m.now(), typed = start + 300 * kMillisecond;
  m.sched.add([this] {
    kb.key_down(host::parse_key("b")->code);
    kb.key_up(host::parse_key("b")->code);
  }).at(typed);
  // Must pass over the a already in the buffer, return within 10 ms of the b, and leave the b
  // unread for drain() to find.
  wait_for_key_at_prompt(m, 10 * kMillisecond);
  EXPECT_GE(m.now(), typed);
  EXPECT_LE(m.now(), typed + 10 * kMillisecond);
  EXPECT_EQ(drain(), std::vector<std::uint16_t>{0x3062}) << "b, and not the a before";
}

}  // namespace
}  // namespace pc

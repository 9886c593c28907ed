/*
 * Calls the DOS services as a program would: registers go in, the software interrupt runs, and the
 * registers that come back are compared. The fixture also collects what the services do elsewhere:
 * teletype characters, standard output and calls of INT 23h. Keys arrive in virtual time, so a
 * test types first and then calls. The clock test builds its own machines, because the starting
 * time has to be in the configuration.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "host/core/keynames.h"
#include "pc/machine.h"

namespace pc {
namespace {

// DOS over the BIOS data and the keyboard, with a video BIOS that only records
// the teletype output, and the program's standard output collected.
class Dos : public ::testing::Test {
 protected:
  explicit Dos(Config cfg = {}) : m(std::move(cfg)), kb(install_keyboard(m)) {
    init_bios_data(m);
    install_dos(m);
    m.set_vector(0x10, m.cpu.add_routine(0x5000, [this](Regs& r) {
      if (r.ah() == 0x0E) screen += char(r.al());
    }));
    m.on_stdout = [this](std::string_view s) { stdout_bytes += s; };
  }
  Regs dos(std::uint16_t ax, Regs r = {}) {
    r.ax = ax;
    m.interrupt(0x21, r);
    return r;
  }
  void type(const char* name) {
    // The name must be one that parse_key knows, as the result is used unchecked. Modifiers go
    // down before the key and come up after it, and the wait gives the keys virtual time to arrive
    // before the next call.
    std::optional<host::KeyChord> chord = host::parse_key(name);
    for (std::uint16_t mod : chord->modifiers) kb.key_down(mod);
    kb.key_down(chord->code);
    kb.key_up(chord->code);
    for (std::uint16_t mod : chord->modifiers) kb.key_up(mod);
    m.wait(20 * kMillisecond);
  }
  // A handler on INT 23h that counts the times DOS calls it.
  int& count_ctrl_c() {
    // Replaces the default handler, which ends the program, so that the DOS call goes on and
    // returns. The reference lets a test watch later counts.
    m.set_vector(0x23, m.cpu.add_routine(0x5000, [this](Regs&) { ++ctrl_c; }));
    return ctrl_c;
  }
  bool key_waiting() { return dos(0x0B00).al() == 0xFF; }
  FarPtr place(const std::string& bytes) {
    FarPtr at{0x3000, 0x0100};
    m.mem.write(at, bytes.data(), bytes.size());
    return at;
  }
  // -1 means that the call returned without ending the program. It cannot be mistaken for exit
  // code FFh, which comes back as 255.
  int exit_code(std::uint16_t ax, std::uint8_t n = 0x21) {
    Regs r;
    r.ax = ax;
    try {
      m.interrupt(n, r);
    } catch (const ProgramExit& e) {
      return e.code;
    }
    return -1;
  }

  Machine m;
  Keyboard& kb;
  std::string screen, stdout_bytes;
  int ctrl_c = 0;
};

TEST_F(Dos, StandardOutputGoesToTheHostAndThroughTheTeletype) {
  struct Case {
    const char* what;
    std::uint16_t ax, bx, cx;
    // Longer than `out` where the end matters: 09h stops at the dollar sign, and 40h writes CX
    // bytes, 5 of 6 here, the zero byte among them.
    std::string memory;
    std::string out;
  } cases[] = {
      {"02h", 0x0241, 0, 0, "", "A"},
      {"09h", 0x0900, 0, 0, "MALO MEMORY\r\n$ after", "MALO MEMORY\r\n"},
      {"40h to standard output", 0x4000, 1, 5, std::string("a\\b\0c!", 6), std::string("a\\b\0c", 5)},
      {"40h to standard error", 0x4000, 2, 2, "\r\nX", "\r\n"},
  };
  for (const Case& c : cases) {
    screen.clear();
    stdout_bytes.clear();
    FarPtr at = place(c.memory);
    Regs r;
    r.bx = c.bx;
    r.cx = c.cx;
    r.ds = at.seg;
    r.dx = c.ax == 0x0241 ? 0x41 : at.off;
    r = dos(c.ax, r);
    EXPECT_FALSE(r.carry) << c.what;
    EXPECT_EQ(stdout_bytes, c.out) << c.what;
    EXPECT_EQ(screen, c.out) << c.what;
    if (c.ax == 0x4000) {
      EXPECT_EQ(r.ax, c.cx) << c.what;
    }
  }
  Regs r;
  r.bx = 3;
  r.cx = 1;
  r = dos(0x4000, r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 6) << "only the console handles are open";
}

TEST_F(Dos, InputStatusSeesAWaitingKeyAndLeavesIt) {
  EXPECT_FALSE(key_waiting());
  type("Esc");
  EXPECT_TRUE(key_waiting());
  EXPECT_TRUE(key_waiting());
  Regs r;
  r.ax = 0x0000;
  m.interrupt(0x16, r);
  EXPECT_EQ(r.ax, 0x011B);
  EXPECT_FALSE(key_waiting());
}

TEST_F(Dos, CtrlCAndCtrlBreakCallInt23AtTheChecks) {
  int& calls = count_ctrl_c();
  type("Ctrl+C");
  EXPECT_EQ(dos(0x3000).ax, 5) << "no check outside functions 01h-0Ch";
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(key_waiting()) << "the Ctrl-C was taken out";
  EXPECT_EQ(calls, 1);

  type("a");
  type("Ctrl+Break");
  type("b");
  dos(0x0220);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(key_waiting()) << "a break drops the keys typed ahead";
  // Bit 7 of 0040:0071 is the BIOS break flag. Left set, it would be found again by the next
  // check, such as the one key_waiting has just made.
  EXPECT_EQ(m.mem.b(0x40, 0x71) & 0x80, 0) << "and is seen once";
  EXPECT_EQ(calls, 2);

  type("a");
  EXPECT_TRUE(key_waiting()) << "other keys stay";
  EXPECT_EQ(calls, 2);
}

TEST_F(Dos, DefaultCtrlCHandlerEndsTheProgram) {
  type("Ctrl+C");
  EXPECT_EQ(exit_code(0x0B00), 0);
}

TEST_F(Dos, ExitCodes) {
  EXPECT_EQ(exit_code(0x4C2A), 0x2A);
  EXPECT_EQ(exit_code(0x4CFF), 0xFF);
  EXPECT_EQ(exit_code(0x0000, 0x20), 0);
}

TEST_F(Dos, TimeOfDayFromTheTickCount) {
  // A tick is about 54.9 ms and the fraction is cut, not rounded: 18 ticks are 0.9887 s and read
  // as 98 hundredths.
  struct Case {
    std::uint32_t ticks;
    std::uint8_t h, min, s, hundredths;
  } cases[] = {
      {0, 0, 0, 0, 0},        {18, 0, 0, 0, 98},         {19, 0, 0, 1, 4},
      {65543, 0, 59, 59, 97}, {786240, 11, 59, 44, 54}, {0x1800AF, 23, 59, 59, 79},  // the day's last tick
  };
  for (const Case& c : cases) {
    m.mem.set_d(0x40, 0x6C, c.ticks);
    Regs r = dos(0x2C00);
    EXPECT_EQ(r.ch(), c.h) << c.ticks;
    EXPECT_EQ(r.cl(), c.min) << c.ticks;
    EXPECT_EQ(r.dh(), c.s) << c.ticks;
    EXPECT_EQ(r.dl(), c.hundredths) << c.ticks;
  }
}

TEST(DosClock, StartsAtTheConfiguredTimeOfDay) {
  // hundredths since midnight
  for (std::uint32_t start : {0u, 99u, 4320000u, 4543210u, 8639999u}) {
    Config cfg;
    cfg.clock_hundredths = start;
    Machine m(cfg);
    init_bios_data(m);
    install_dos(m);
    Regs r;
    r.ax = 0x2C00;
    m.interrupt(0x21, r);
    std::uint32_t read = r.ch() * 360000u + r.cl() * 6000u + r.dh() * 100u + r.dl();
    EXPECT_LE(read, start);
    // Ticks are about 5.5 hundredths apart, but the day's last one reads 23:59:59.79, or 8639979,
    // which is 20 below the start of 8639999. A reading past the start would wrap the unsigned
    // difference to a huge number.
    EXPECT_LT(start - read, 21u) << "within one tick (and the day's last is the latest): " << start;
  }
}

TEST_F(Dos, AllocationTakesFromThePoolUntilItRunsOut) {
  m.dos.pool_next = 0x1000;
  m.dos.pool_end = 0x2800;
  struct Case {
    std::uint16_t paragraphs;
    bool carry;
    std::uint16_t ax, bx;
  } cases[] = {
      {0x1000, false, 0x1000, 0x1000},
      {0x1000, true, 8, 0x0800},  // too big: the largest block there is
      {0x0800, false, 0x2000, 0x0800},
      {0x0001, true, 8, 0},
  };
  // The pool holds 1800h paragraphs. The first request leaves 0800h, so the second fails with
  // error 8 and BX gives what is left. Taking exactly that yields segment 2000h, and then even one
  // paragraph fails with BX 0.
  for (const Case& c : cases) {
    Regs r;
    r.bx = c.paragraphs;
    r = dos(0x4800, r);
    EXPECT_EQ(r.carry, c.carry) << c.paragraphs;
    EXPECT_EQ(r.ax, c.ax) << c.paragraphs;
    EXPECT_EQ(r.bx, c.bx) << c.paragraphs;
  }
  Regs r;
  r.es = 0x1000;
  EXPECT_FALSE(dos(0x4900, r).carry);
}

TEST_F(Dos, VectorsRoundTrip) {
  Regs set;
  set.ds = 0x1234;
  set.dx = 0x5678;
  dos(0x2509, set);
  EXPECT_EQ(m.vector(9), (FarPtr{0x1234, 0x5678}));
  Regs got = dos(0x3509);
  EXPECT_EQ(got.es, 0x1234);
  EXPECT_EQ(got.bx, 0x5678);
}

TEST_F(Dos, ProgramSegmentAndVersion) {
  m.dos.psp = 0x0200;
  EXPECT_EQ(dos(0x6200).bx, 0x0200);
  EXPECT_EQ(dos(0x3000).ax, 0x0005);
  EXPECT_TRUE(dos(0x5700).carry) << "a function DOS does not have";
}

}  // namespace
}  // namespace pc

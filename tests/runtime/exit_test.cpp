#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/assemble.h"
#include "pc/keyboard.h"
#include "pc/keynames.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program.h"
#include "runtime/args.h"
#include "runtime/console.h"
#include "runtime/exit.h"
#include "runtime/random.h"

namespace {

std::vector<std::string> Calls;
std::string Argument;
std::vector<int> Keys;

void First() { Calls.push_back("first"); }
void Second() {
  Calls.push_back("second");
  Calls.push_back(std::string("screen:") + char(pc::peekb(0xB800, 0)));
}

// What a run left behind.
struct Ran {
  int code;
  std::string row1;       // characters of the top row
  std::uint16_t cursor;   // as the BIOS keeps it
  bool buffer_empty;      // the BIOS keyboard buffer
  bool vectors_back;      // 1Bh and 23h as before the program
};

// Runs `body` as a program; each key is pressed 200 ms after the one before, for 50 ms.
Ran RunWith(const std::string& tail, void (*body)(), std::vector<const char*> keys = {}) {
  pc::Config cfg;
  cfg.command_tail = tail;
  pc::Machine m(cfg);
  pc::assemble(m);
  pc::Time at = m.now();
  for (const char* k : keys) {
    std::optional<pc::KeyChord> chord = pc::parse_key(k);
    at += 200 * pc::kMillisecond;
    m.sched.add([&m, chord] {
      for (std::uint16_t mod : chord->modifiers) m.keyboard->key_down(mod);
      m.keyboard->key_down(chord->code);
    }).at(at);
    m.sched.add([&m, chord] {
      m.keyboard->key_up(chord->code);
      for (std::uint16_t mod : chord->modifiers) m.keyboard->key_up(mod);
    }).at(at + 50 * pc::kMillisecond);
  }
  m.sched.add([] { throw pc::HostStop{-1}; }).at(m.now() + 60 * pc::kSecond);  // a run that hangs
  pc::Program p{"TEST", nullptr, body};
  pc::FarPtr before[2] = {m.vector(0x1B), m.vector(0x23)};
  Ran r;
  r.code = pc::run_program(m, p);
  for (int col = 0; col < 80; ++col) r.row1 += char(m.mem.b(0xB800, std::uint16_t(col * 2)));
  r.row1 = r.row1.substr(0, r.row1.find_last_not_of(' ') + 1);
  r.cursor = m.mem.w(0x40, 0x50);
  r.buffer_empty = m.mem.w(0x40, 0x1A) == m.mem.w(0x40, 0x1C);
  r.vectors_back = m.vector(0x1B) == before[0] && m.vector(0x23) == before[1];
  return r;
}

TEST(FirstArgument, IsTheFirstRunAboveBlank) {
  struct Case {
    const char* tail;
    const char* arg;
  } cases[] = {{"", ""},           {" -gm", "-gm"},   {"   -nosound  x", "-nosound"},
               {" -GM", "-GM"},     {"\t-x\ty", "-x"}, {" a-b=c d", "a-b=c"}};
  for (const Case& c : cases) {
    RunWith(c.tail, [] { Argument = FirstArgument(); });
    EXPECT_EQ(Argument, c.arg) << "'" << c.tail << "'";
  }
}

TEST(Halt, RunsExitProceduresLastFirstAndGivesTheVectorsBack) {
  Calls.clear();
  Ran r = RunWith("", [] {
    pc::Machine& m = pc::Machine::current();
    pc::FarPtr before[2] = {m.vector(0x1B), m.vector(0x23)};
    ConsoleStart();
    if (m.vector(0x1B) == before[0] || m.vector(0x23) == before[1]) Calls.push_back("vectors not taken");
    AddExitProc(First);
    AddExitProc(Second);
    ClrScr();
    Write("S");
    Halt(7);
  });
  EXPECT_EQ(r.code, 7);
  EXPECT_TRUE(r.vectors_back);
  EXPECT_EQ(Calls, (std::vector<std::string>{"second", "screen:S", "first"}));
}

TEST(ReadKey, ExtendedKeysComeInTwoReads) {
  Keys.clear();
  RunWith("", [] {
    ConsoleStart();
    for (int i = 0; i < 7; ++i) Keys.push_back(ReadKey());
  }, {"A", "Down", "Enter", "Up", "Esc"});
  EXPECT_EQ(Keys, (std::vector<int>{'a', 0, 0x50, 13, 0, 0x48, 27}));
  EXPECT_EQ(UpCase('a'), 'A');
  EXPECT_EQ(UpCase('z'), 'Z');
  EXPECT_EQ(UpCase('{'), '{');
  EXPECT_EQ(UpCase(0xA0), 0xA0) << "only a-z";
}

TEST(Randomize, SeedsFromTheTimeOfDay) {
  pc::Config cfg;
  cfg.clock_hundredths = ((13 * 60 + 45) * 60 + 7) * 100 + 50;  // 13:45:07.50
  pc::Machine m(cfg);
  pc::Run run{m};
  pc::assemble(m);
  pc::Regs r;
  r.ax = 0x2C00;
  pc::int86(0x21, r);
  Randomize();  // no port access between: the same instant
  EXPECT_EQ(r.cx, 13 * 256 + 45);
  EXPECT_EQ(r.dh(), 7);
  EXPECT_EQ(RandSeed, std::uint32_t(r.dx) << 16 | r.cx);
}

void (*BreakBody)();

TEST(CtrlBreak, AtTheNextKeyReadOrTextOutputOrDosCheck) {
  struct Case {
    const char* what;
    void (*body)();
    const char* key;
  } cases[] = {
      {"key read", [] { for (;;) ReadKey(); }, "Ctrl+Break"},
      {"text output",
       [] {
         pc::Machine& m = pc::Machine::current();
         pc::Time end = m.now() + pc::kSecond;
         while (m.now() < end) pc::spin();
         Write("not written");
       },
       "Ctrl+Break"},
      {"DOS's Ctrl-C check",
       [] {
         for (;;) {
           pc::Regs r;
           r.ax = 0x0B00;  // DOS: standard input status
           pc::int86(0x21, r);
           pc::spin();
         }
       },
       "Ctrl+C"},
  };
  for (const Case& c : cases) {
    Calls.clear();
    BreakBody = c.body;
    Ran r = RunWith("", [] {
      ConsoleStart();
      ClrScr();
      AddExitProc(First);
      BreakBody();
    }, {c.key, "A"});
    EXPECT_EQ(r.code, 255) << c.what;
    EXPECT_EQ(Calls, (std::vector<std::string>{"first"})) << c.what;
    EXPECT_EQ(r.row1, "^C") << c.what;
    EXPECT_EQ(r.cursor, 1 << 8) << c.what << ": cursor on the next line";
    EXPECT_TRUE(r.buffer_empty) << c.what;
    EXPECT_TRUE(r.vectors_back) << c.what;
  }
}

}  // namespace

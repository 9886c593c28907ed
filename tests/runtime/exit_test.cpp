/*
 * Checks how a program under the runtime gets its argument, reads keys and ends, both from inside
 * and from outside. RunWith builds a machine, runs a body on it as a program with timed keys, and
 * reads the screen, cursor, key buffer and vectors once the program is gone. The bodies leave
 * their own findings in globals, which the tests compare afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/key_script.h"
#include "pc/assemble.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program.h"
#include "runtime/args.h"
#include "runtime/console.h"
#include "runtime/exit.h"
#include "runtime/random.h"

namespace {

// The bodies are plain function pointers, so their lambdas cannot capture; results leave them
// through these.
std::vector<std::string> Calls;
std::string Argument;
std::vector<int> Keys;

void First() { Calls.push_back("first"); }
void Second() {
  Calls.push_back("second");
  // The first screen cell is read while the exit procedures run, which shows that text written
  // before Halt is still there.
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

// Runs `body` as a program, with the keys of a key script timed from its start.
Ran RunWith(const std::string& tail, void (*body)(), const char* keys = "") {
  pc::Config cfg;
  cfg.command_tail = tail;
  pc::Machine m(cfg);
  pc::assemble(m);
  host::play_keys(m, host::parse_key_script(keys), m.now());
  m.sched.add([] { throw pc::HostStop{-1}; }).at(m.now() + 60 * pc::kSecond);  // a run that hangs
  pc::Program p{"TEST", nullptr, body};
  pc::FarPtr before[2] = {m.vector(0x1B), m.vector(0x23)};
  Ran r;
  r.code = pc::run_program(m, p);
  for (int col = 0; col < 80; ++col) r.row1 += char(m.mem.b(0xB800, std::uint16_t(col * 2)));
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so row1 becomes empty.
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
    // Without this check vectors_back would also hold if ConsoleStart had left the vectors alone;
    // the extra entry makes the comparison of Calls fail.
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
  }, "0.2:A,0.4:Down,0.6:Enter,0.8:Up,1:Esc");
  // Five keys give seven reads: Down is 0 then 0x50, Up is 0 then 0x48, the others one read each.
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
  // The high word is seconds and hundredths, the low word hour and minute: here 13 * 256 + 45 =
  // 3373 in the low half.
  EXPECT_EQ(RandSeed, std::uint32_t(r.dx) << 16 | r.cx);
}

// Carries the case's body into the lambda given to RunWith, which cannot capture it.
void (*BreakBody)();

TEST(CtrlBreak, AtTheNextKeyReadOrTextOutputOrDosCheck) {
  struct Case {
    const char* what;
    void (*body)();
    const char* keys;
  } cases[] = {
      {"key read", [] { for (;;) ReadKey(); }, "0.2:Ctrl+Break,0.4:A"},
      {"text output",
       [] {
         pc::Machine& m = pc::Machine::current();
         // The spin outlasts both keys, at 0.2 and 0.4 s, so the A is already typed when Write
         // meets the break; the buffer must still end up empty.
         pc::Time end = m.now() + pc::kSecond;
         while (m.now() < end) pc::spin();
         Write("not written");
       },
       "0.2:Ctrl+Break,0.4:A"},
      {"DOS's Ctrl-C check",
       [] {
         for (;;) {
           pc::Regs r;
           r.ax = 0x0B00;  // DOS: standard input status
           pc::int86(0x21, r);
           pc::spin();
         }
       },
       "0.2:Ctrl+C,0.4:A"},
  };
  for (const Case& c : cases) {
    Calls.clear();
    BreakBody = c.body;
    Ran r = RunWith("", [] {
      ConsoleStart();
      ClrScr();
      AddExitProc(First);
      BreakBody();
    }, c.keys);
    EXPECT_EQ(r.code, 255) << c.what;
    EXPECT_EQ(Calls, (std::vector<std::string>{"first"})) << c.what;
    EXPECT_EQ(r.row1, "^C") << c.what;
    EXPECT_EQ(r.cursor, 1 << 8) << c.what << ": cursor on the next line";
    EXPECT_TRUE(r.buffer_empty) << c.what;
    EXPECT_TRUE(r.vectors_back) << c.what;
  }
}

}  // namespace

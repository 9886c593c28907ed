/*
 * Runs the whole menu program on an emulated PC, presses keys from a script and checks what the
 * user would see. RunTextmenu takes a list of steps; at each one a timer records the screen with
 * Look and then presses the step's key, so seen[i] shows the effect of the keys before step i and
 * not of its own. The tests then read rows, colours, cursor, timer rate and interrupt vector from
 * those snapshots and from the one taken after the program ends. The last test goes through the
 * command-line front end and reads a screenshot file instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/core/run.h"
#include "host/core/key_script.h"
#include "pc/assemble.h"
#include "pc/machine.h"
#include "pc/mpu401.h"
#include "pc/program.h"
#include "textmenu/textmenu.h"
#include "tests/scratch_path.h"

namespace {

// The text page and what goes with it at one moment of a run.
struct Screen {
  // 25 rows of 160 bytes, character first and attribute second. Row and Attr count rows and
  // columns from 1, as the messages do.
  std::vector<std::uint8_t> page;
  // The cursor has the row in its high byte and the column in its low byte, both from 0, so 0700h
  // is column 1 of row 8.
  std::uint16_t cursor = 0, cursor_shape = 0;  // as the BIOS keeps them
  double timer_hz = 0;
  bool in_uart_mode = false;
  // The timer interrupt's vector; comparing it with the value at the start shows whether the
  // player's handler was removed.
  pc::FarPtr int8;

  std::string Row(int row) const {
    std::string s;
    for (int col = 0; col < 80; ++col) s += char(page[std::size_t((row - 1) * 160 + col * 2)]);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string. Trailing spaces are cut, so a substr at a column beyond the row's last
    // character throws.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::uint8_t Attr(int col, int row) const { return page[std::size_t((row - 1) * 160 + (col - 1) * 2 + 1)]; }
  // The menu entry drawn in a colour other than dark grey, or -1.
  int Highlight() const {
    // Two or more lit entries give 99, which matches no expected index, so a highlight left behind
    // by a move is caught. With entries 1 and 3 lit, found goes from -1 to 1 to 99.
    int found = -1;
    for (int k = 0; k < 5; ++k)
      if ((Attr(30, 4 + k) & 0x0F) != 8) found = found < 0 ? k : 99;
    return found;
  }
};

// One step of a script: after `wait_ms`, the screen is looked at, then `key` (if any)
// is pressed for `hold_ms`.
struct Step {
  // Counted from the previous step's look, not from the release of its key.
  int wait_ms;
  const char* key = nullptr;
  int hold_ms = 80;
};

struct Outcome {
  // Stays apart from 0 and 255, the two codes the program is expected to end with.
  int exit_code = -1;
  Screen start;              // at the DOS prompt
  std::vector<Screen> seen;  // one per step
  Screen end;
};

// A fade out and in take 128 frames, 1.83 s; a step of 2.5 s lets the screen settle.
constexpr int kSettle = 2500;

Screen Look(pc::Machine& m) {
  Screen s;
  s.page.resize(4000);
  m.mem.read(pc::FarPtr{0xB800, 0}, s.page.data(), s.page.size());
  // The BIOS data area holds the first page's cursor position at 0040:0050 and the cursor shape at
  // 0040:0060.
  s.cursor = m.mem.w(0x40, 0x50);
  s.cursor_shape = m.mem.w(0x40, 0x60);
  s.timer_hz = m.pit.rate_hz();
  // A machine may have no MPU-401, and that counts as not being in UART mode.
  s.in_uart_mode = m.mpu && m.mpu->uart_mode();
  s.int8 = m.vector(8);
  return s;
}

Outcome RunTextmenu(const std::string& tail, const std::vector<Step>& steps) {
  pc::Config cfg;
  cfg.program = "TEXTMENU";
  cfg.command_tail = tail;
  pc::Machine m(cfg);
  pc::assemble(m);
  Outcome out;
  std::size_t next = 0;
  // Declared before the timer exists because the callback sets the same timer again through this
  // pointer; it is filled in before any time passes.
  pc::Scheduler::Timer* script = nullptr;
  script = &m.sched.add([&] {
    const Step& s = steps[next++];
    // Looking comes before pressing, so a snapshot never includes its own step's key.
    out.seen.push_back(Look(m));
    if (s.key) {
      // Press and release are two scripts, each starting at offset 0 of its own base time; the
      // distance between the bases is the hold time.
      host::play_keys(m, host::parse_key_script(std::string("0:+") + s.key), m.now());
      host::play_keys(m, host::parse_key_script(std::string("0:-") + s.key), m.now() + s.hold_ms * pc::kMillisecond);
    }
    // Waits add up: steps of 2500, 2500 and 300 ms fire 2.5, 5 and 5.3 s after the start.
    if (next < steps.size()) script->at(m.now() + steps[next].wait_ms * pc::kMillisecond);
  });
  if (!steps.empty()) script->at(m.now() + steps[0].wait_ms * pc::kMillisecond);
  // Stops a program that never ends, for instance when a key went unnoticed, after 300 emulated
  // seconds, so the test fails and does not hang.
  m.sched.add([] { throw pc::HostStop{-1}; }).at(m.now() + 300 * pc::kSecond);
  out.start = Look(m);
  out.exit_code = pc::run_program(m, Textmenu);
  out.end = Look(m);
  return out;
}

const char* const kCredits[] = {
    "Code... Zarkwel/Tyk",
    "ASCII art in main menu... Ormu/Tyk",
    "Music by... unknown",
    "Idea... Ormu/Tyk,Pask/Tyk,Zarkwel/Tyk",
    "Remember, T4Q is a lame group, it is only imagination of Humbrex",
    "aka Murrow Flintack aka Cobble Wanders (CW;)",
    "There motherfucker was stole all of 'his' demos & introz",
};

void ExpectCredits(const Outcome& o) {
  EXPECT_EQ(o.exit_code, 0);
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(o.end.Row(row), kCredits[row - 1]) << "row " << row;
  // Empty rows below the text show that the menu was cleared before the credits were written.
  for (int row = 8; row <= 25; ++row) EXPECT_EQ(o.end.Row(row), "") << "row " << row;
  EXPECT_EQ(o.end.cursor, 7 << 8) << "cursor at column 1 of row 8";
  EXPECT_EQ(o.end.cursor_shape, 0x0506) << "cursor on, scan lines 5 to 6";
}

TEST(TextmenuFlow, HighlightMovesAndStopsAtTheEnds) {
  Outcome o = RunTextmenu(" -nosound", {{kSettle, "Space"},
                                        {kSettle, "Up"},
                                        {300, "Down"},
                                        {300, "Down"},
                                        {300, "Down"},
                                        {300, "Down"},
                                        {300, "Down"},
                                        {300, "Up"},
                                        {300, "Esc"}});
  std::vector<int> highlight;
  // seen[0] is the title, so reading starts at 1. The Up at the top leaves 0 and the fifth Down
  // leaves 4: the highlight does not wrap around.
  for (std::size_t i = 1; i < o.seen.size(); ++i) highlight.push_back(o.seen[i].Highlight());
  EXPECT_EQ(highlight, (std::vector<int>{0, 0, 1, 2, 3, 4, 4, 3}));
  EXPECT_EQ(o.seen[1].Row(4).substr(29, 5), "NEWS ");
  EXPECT_EQ(o.seen[1].Row(7).substr(29, 15), "tested - rulez ");
  EXPECT_EQ(o.seen[1].Attr(30, 4), 0x0E) << "NEWS highlighted in yellow";
  EXPECT_EQ(o.seen[1].Attr(30, 6), 0x08) << "the others in dark grey";
  EXPECT_EQ(o.seen[6].Attr(30, 8), 0x02) << "EXiT highlighted in green";
  // Bit 5 of the start line, the 20h in 26h, is what hides the cursor.
  EXPECT_EQ(o.seen[1].cursor_shape, 0x2607) << "cursor off in the menu";
  ExpectCredits(o);
}

TEST(TextmenuFlow, LettersPAndHMoveLikeTheArrows) {
  Outcome o = RunTextmenu(" -nosound", {{kSettle, "Space"}, {kSettle, "P"}, {300, "P"}, {300, "H"}, {300, "Esc"}});
  std::vector<int> highlight;
  // Capital P and H have the codes 50h and 48h, the same numbers that follow a zero byte when DOS
  // reports Down and Up.
  for (std::size_t i = 2; i < 5; ++i) highlight.push_back(o.seen[i].Highlight());
  EXPECT_EQ(highlight, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(o.seen[3].Attr(30, 6), 0x0C) << "FUCKED LAMERZ highlighted in light red";
  ExpectCredits(o);
}

TEST(TextmenuFlow, AnArrowLeavingTheTitleMovesTheHighlightAtOnce) {
  // A single Down both leaves the title and moves the highlight from entry 0 to 1.
  Outcome o = RunTextmenu(" -nosound", {{kSettle, "Down"}, {kSettle, "Esc"}});
  EXPECT_NE(o.seen[0].Row(5), "") << "the title was shown";
  EXPECT_EQ(o.seen[1].Highlight(), 1);
  ExpectCredits(o);
}

TEST(TextmenuFlow, PageKeysWaitInTheBuffer) {
  // Esc leaves the page and is read again in the menu as 27, which changes nothing;
  // the Down pressed on the page moves the highlight once the menu is back.
  Outcome o = RunTextmenu(" -nosound", {{kSettle, "Space"},
                                        {kSettle, "Enter"},
                                        {kSettle, "Down"},
                                        {300, "Esc"},
                                        {kSettle},
                                        {0, "Esc"}});
  EXPECT_NE(o.seen[2].Row(1).find("\x8D \x8E \x82 \x8E \x91 \x92 \x88"), std::string::npos) << "the news";
  EXPECT_EQ(o.seen[4].Highlight(), 1) << "Down from the page; Esc as 27 did nothing";
  ExpectCredits(o);
}

TEST(TextmenuFlow, EscStillHeldAfterAPageEndsTheMenu) {
  // Esc is held for 3 s, longer than the 1.83 s of fading out and in, so it is still down when the
  // menu returns. The default 80 ms would be over long before.
  Outcome o = RunTextmenu(" -nosound", {{kSettle, "Space"}, {kSettle, "Down"}, {300, "Enter"}, {kSettle, "Esc", 3000}});
  EXPECT_NE(o.seen[3].Row(1).find("\x92 \x8E \x82 \x80 \x90 \x9B"), std::string::npos) << "the goods";
  ExpectCredits(o);
}

TEST(TextmenuFlow, ErrorNumbersAreTheSameEveryRun) {
  std::vector<Step> steps{{kSettle, "Space"}, {kSettle, "Down"}, {300, "Down"}, {300, "Down"}};
  for (int i = 0; i < 3; ++i) {
    // Three Downs reach entry 3. Each round then adds an Enter step and a look 300 ms later, so
    // the Enters are steps 4, 6 and 8 and the messages are read at 5, 7 and 9.
    steps.push_back({i == 0 ? 300 : kSettle, "Enter"});
    steps.push_back({300});  // while the menu fades out
  }
  steps.push_back({kSettle, "Esc"});
  Outcome o = RunTextmenu(" -nosound", steps);
  const char* message = "OOps some error's found, now is error #";
  // over the menu picture, from column 1 of row 9
  EXPECT_EQ(o.seen[5].Row(9).substr(0, 41), std::string(message) + "1 ");
  EXPECT_EQ(o.seen[7].Row(9).substr(0, 41), std::string(message) + "4 ");
  EXPECT_EQ(o.seen[9].Row(9).substr(0, 42), std::string(message) + "86 ");
  EXPECT_EQ(o.seen[10].Row(9).find("OOps"), std::string::npos) << "the menu was drawn again";
  EXPECT_EQ(o.seen[10].Highlight(), 3);
  ExpectCredits(o);
}

TEST(TextmenuFlow, EnterOnExitEndsThroughTheCredits) {
  Outcome o = RunTextmenu("", {{kSettle, "Space"}, {kSettle, "P"}, {300, "P"}, {300, "P"}, {300, "P"}, {300, "Enter"}});
  // 50 Hz separates the player's faster rate from the 18.2 Hz the timer has at its full 65536
  // divisor.
  EXPECT_GT(o.seen[1].timer_hz, 50) << "the player's timer runs";
  EXPECT_FALSE(o.seen[1].in_uart_mode) << "music on the OPL2";
  ExpectCredits(o);
  EXPECT_NEAR(o.end.timer_hz, 18.2, 0.1) << "the timer is back at its slow rate";
  EXPECT_EQ(o.end.int8, o.start.int8);
}

TEST(TextmenuFlow, FirstArgumentChoosesTheDevice) {
  struct Case {
    const char* tail;
    // Only the first argument counts, it must match in full and in case, and extra blanks around
    // it don't matter. Anything else plays music without UART mode.
    bool music, uart;
  } cases[] = {
      {" -gm", true, true},   {" -GM", true, false},        {" -nosound", false, false},
      {" x -gm", true, false}, {" -nosound2", true, false}, {"   -gm   ", true, true},
  };
  for (const Case& c : cases) {
    // The first Esc leaves the title and the second the menu; the device is judged at the first
    // look, with the title still up.
    Outcome o = RunTextmenu(c.tail, {{kSettle, "Esc"}, {kSettle, "Esc"}});
    EXPECT_EQ(o.seen[0].timer_hz > 50, c.music) << "'" << c.tail << "'";
    EXPECT_EQ(o.seen[0].in_uart_mode, c.uart) << "'" << c.tail << "'";
    ExpectCredits(o);
  }
}

TEST(TextmenuFlow, CtrlBreakStopsTheMusicAndEndsWith255) {
  struct Case {
    const char* what;
    const char* tail;
    std::vector<Step> steps;
    // Counted from 1, like Row and Attr.
    int col, row;  // where "^C" lands
  } cases[] = {
      // the menu waits for a key: the key read sees the break at once
      {"in the menu", "", {{kSettle, "Space"}, {kSettle, "Ctrl+Break"}}, 1, 9},
      {"in the menu without music", " -nosound", {{kSettle, "Space"}, {kSettle, "Ctrl+Break"}}, 1, 9},
      // a page reads only the keyboard port: the break waits for the first entry written
      {"on a page", "", {{kSettle, "Space"}, {kSettle, "Enter"}, {kSettle, "Ctrl+Break"}, {300, "Esc"}}, 30, 4},
  };
  for (const Case& c : cases) {
    Outcome o = RunTextmenu(c.tail, c.steps);
    EXPECT_EQ(o.exit_code, 255) << c.what;
    EXPECT_EQ(o.end.Row(c.row).substr(std::size_t(c.col - 1), 2), "^C") << c.what;
    // Cursor rows count from 0 and c.row from 1, so c.row << 8 is the start of the line below the
    // "^C".
    EXPECT_EQ(o.end.cursor, c.row << 8) << c.what << ": a line end after it";
    EXPECT_NE(o.end.Row(19).find("[]"), std::string::npos) << c.what << ": the menu stays, no credits";
    EXPECT_NEAR(o.end.timer_hz, 18.2, 0.1) << c.what;
    EXPECT_EQ(o.end.int8, o.start.int8) << c.what << ": the player's handler is gone";
  }
}

// The same program through the headless front end, as a user scripts it.
TEST(TextmenuHeadless, EndsWithItsExitCode) {
  struct Case {
    // These times are seconds from the start, unlike the waits in Step, which count from the step
    // before.
    const char* keys;
    int status;
    const char* on_screen;
  } cases[] = {
      {"--keys=2.5:Space,5:Down,5.5:Enter,9:Esc,12:Esc", 0, "There motherfucker was stole all of 'his' demos & introz"},
      {"--keys=2.5:Space,5:Ctrl+Break,5.3:Space", 255, "^C"},
  };
  std::string dump = ScratchPath("textmenu_exit.txt");
  for (const Case& c : cases) {
    std::string shot = "--screenshot=exit:" + dump;
    // What follows "--" goes to the program, and what comes before it is for the front end. The
    // --until limit bounds a run that fails to end.
    const char* argv[] = {"textmenu", "--headless", c.keys, shot.c_str(), "--until=60", "--", "-nosound"};
    EXPECT_EQ(host::run(int(std::size(argv)), const_cast<char**>(argv), Textmenu), c.status) << c.keys;
    std::ifstream in(dump);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(c.on_screen), std::string::npos) << c.keys << "\n" << text;
    // Removed after each case, so the next one can't pass by reading an old dump.
    std::remove(dump.c_str());
  }
}

}  // namespace

/*
 * Checks the runtime's text console, number generator and delay loop on an emulated PC, reading
 * the results back from video memory at B800h, the BIOS data area and the cursor the BIOS reports.
 * The console tests share a fixture that owns the machine. ConsoleStart has to run before the
 * calls under test, because it takes TextAttr from the screen and sets RandSeed to 0. The
 * generator and delay tests build their own machine in the same order: machine, run, VGA, DOS.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/pc.h"
#include "pc/vga.h"
#include "runtime/console.h"
#include "runtime/delay.h"
#include "runtime/random.h"

namespace {

// A PC with its VGA in mode 3 and the console started on it.
class Console : public ::testing::Test {
 protected:
  Console() {
    pc::install_vga(m);
    pc::install_dos(m);
  }
  void Start() { ConsoleStart(); }
  // The BIOS cursor, 1-based.
  std::pair<int, int> Cursor() {
    pc::Regs r;
    r.ax = 0x0300;
    pc::int86(0x10, r);
    // The BIOS counts from 0, so its home position 0, 0 comes out as 1, 1.
    return {r.dl() + 1, r.dh() + 1};
  }
  // A cell is two bytes, character then attribute: column 40 of row 12 is at (11 * 80 + 39) * 2 =
  // 1838.
  std::uint8_t Char(int col, int row) { return m.mem.b(0xB800, std::uint16_t(((row - 1) * 80 + col - 1) * 2)); }
  std::uint8_t Attr(int col, int row) { return m.mem.b(0xB800, std::uint16_t(((row - 1) * 80 + col - 1) * 2 + 1)); }
  std::string Row(int row) {
    std::string s;
    for (int col = 1; col <= 80; ++col) s += char(Char(col, row));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::uint8_t Mode() { return m.mem.b(0x40, 0x49); }
  // run is built from m, so m has to stay declared first.
  pc::Machine m;
  pc::Run run{m};
};

TEST_F(Console, StartUpTakesTheAttributeUnderTheCursorWithoutBlink) {
  struct Case {
    std::uint8_t mode, attr_under_cursor, mode_after, text_attr;
  } cases[] = {
      {0x03, 0x9E, 0x03, 0x1E},  // blink cleared, background kept
      {0x03, 0x07, 0x03, 0x07},
      {0x01, 0x4A, 0x01, 0x4A},  // other text modes are left alone
      {0x07, 0x70, 0x07, 0x70},
      {0x13, 0x9E, 0x03, 0x07},  // graphics: mode 3, whose cleared screen is grey on black
  };
  for (const Case& c : cases) {
    if (c.mode == 0x13) {
      pc::Regs r;
      r.ax = c.mode;
      pc::int86(0x10, r);
    } else {
      m.mem.b(0x40, 0x49) = c.mode;  // as the BIOS records a text mode it has set
    }
    GotoXY(5, 3);
    // Column 5 of row 3 at 80 columns a row: (2 * 80 + 4) * 2 + 1 = 329. For mode 1 only the mode
    // byte was changed, and the attribute is still expected here.
    m.mem.b(0xB800, std::uint16_t((2 * 80 + 4) * 2 + 1)) = c.attr_under_cursor;
    Start();
    EXPECT_EQ(Mode(), c.mode_after) << "from mode " << int(c.mode);
    EXPECT_EQ(TextAttr, c.text_attr) << "from mode " << int(c.mode);
  }
}

TEST_F(Console, TextColorKeepsTheBackgroundAndClearsBlink) {
  struct Case {
    std::uint8_t attr, colour, after;
  } cases[] = {{0x1F, 4, 0x14}, {0x9F, 2, 0x12}, {0x07, 8, 0x08}, {0x70, 15, 0x7F}};
  Start();
  for (const Case& c : cases) {
    TextAttr = c.attr;
    // The background bits stay and the colour fills the low four: 0x9F with colour 2 gives (0x9F &
    // 0x70) | 2 = 0x12.
    TextColor(c.colour);
    EXPECT_EQ(TextAttr, c.after);
  }
}

TEST_F(Console, ClrScrBlanksAllCellsAndHomesTheCursor) {
  Start();
  GotoXY(40, 12);
  Write("x");
  // Set after the write, so the check below shows that the blanks take the attribute in force at
  // ClrScr.
  TextAttr = 0x1E;
  ClrScr();
  EXPECT_EQ(Cursor(), std::make_pair(1, 1));
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(Char(col, row), ' ');
      ASSERT_EQ(Attr(col, row), 0x1E);
    }
}

TEST_F(Console, WriteHandlesLineEndsAndWrapsAtColumn80) {
  // The cases hold bare pointers, so the string behind kFullRow has to outlive them.
  static const std::string full(80, '=');
  const char* kFullRow = full.c_str();
  struct Case {
    const char* what;
    int col, row;
    const char* text;
    int col_after, row_after;
    std::vector<std::pair<int, std::string>> rows;
  } cases[] = {
      {"plain text", 3, 2, "abc", 6, 2, {{2, "  abc"}}},
      {"carriage return goes to column 1", 3, 2, "abc\rX", 2, 2, {{2, "X abc"}}},
      {"line feed goes one row down, same column", 3, 2, "ab\ncd", 7, 3, {{2, "  ab"}, {3, "    cd"}}},
      {"a line", 1, 4, "line\r\n", 1, 5, {{4, "line"}}},
      {"after column 80 the next row", 79, 1, "XYZ", 2, 2, {{1, std::string(78, ' ') + "XY"}, {2, "Z"}}},
      {"exactly to column 80", 1, 1, kFullRow, 1, 2, {{1, kFullRow}, {2, ""}}},
  };
  Start();
  for (const Case& c : cases) {
    ClrScr();
    GotoXY(c.col, c.row);
    Write(c.text);
    // Filling column 80 moves the cursor to the next row at once, without waiting for a further
    // character.
    EXPECT_EQ(Cursor(), std::make_pair(c.col_after, c.row_after)) << c.what;
    for (const auto& [row, text] : c.rows) EXPECT_EQ(Row(row), text) << c.what << ", row " << row;
  }
}

TEST_F(Console, Row25ScrollsOnLineFeedAndWrap) {
  Start();
  // Both strings start at column 7, behind "bottom". The line feed scrolls directly; the digits
  // are more than the 74 that fit up to column 80, so they scroll by wrapping.
  for (const char* end : {"\n", "0123456789012345678901234567890123456789012345678901234567890123456789012345678"}) {
    ClrScr();
    GotoXY(1, 1);
    Write("top");
    GotoXY(1, 2);
    Write("second");
    TextAttr = 0x07;
    GotoXY(1, 25);
    Write("bottom");
    // Differs from the attribute of "bottom", so column 40 of the new row, which no text reaches,
    // shows what the scroll filled in.
    TextAttr = 0x1F;
    Write(end);
    Write("!");
    EXPECT_EQ(Row(1), "second") << "the top row is gone";
    EXPECT_EQ(Row(24).substr(0, 6), "bottom");
    EXPECT_NE(Row(25).find('!'), std::string::npos) << "writing goes on on row 25";
    EXPECT_EQ(Attr(40, 25), 0x1F) << "the new row is blank in the text attribute";
    EXPECT_EQ(Cursor().second, 25);
  }
}

TEST_F(Console, WriteNumberHasNoLeadingBlanksOrZeros) {
  struct Case {
    long n;
    const char* text;
  } cases[] = {{0, "0"}, {1, "1"}, {86, "86"}, {100, "100"}, {65535, "65535"}, {-42, "-42"}};
  Start();
  for (const Case& c : cases) {
    ClrScr();
    WriteNumber(c.n);
    EXPECT_EQ(Row(1), c.text);
  }
}

TEST_F(Console, WriteLnOutputGoesToTheScreenAndToStandardOutput) {
  std::string out;
  m.on_stdout = [&out](std::string_view bytes) { out += bytes; };
  Start();
  ClrScr();
  WriteLnOutput("first line");
  WriteLnOutput("second");
  EXPECT_EQ(Row(1), "first line");
  EXPECT_EQ(Row(2), "second");
  EXPECT_EQ(Cursor(), std::make_pair(1, 3));
  EXPECT_EQ(out, "first line\r\nsecond\r\n");
}

TEST(Random, DrawsFromTheSeedAtStart) {
  pc::Machine m;
  pc::Run run{m};
  pc::install_vga(m);
  pc::install_dos(m);
  RandSeed = 12345;
  ConsoleStart();
  EXPECT_EQ(RandSeed, 0u);
  std::vector<int> numbers;
  // A draw sets seed = seed * 134775813 + 1 and returns (seed * n) >> 32. From 0 the seeds are 1
  // and 134775814, so Random(99) gives 0, then 3, and the list starts 1, 4.
  for (int i = 0; i < 8; ++i) numbers.push_back(1 + Random(99));
  EXPECT_EQ(numbers, (std::vector<int>{1, 4, 86, 21, 28, 67, 32, 17}));
  struct Case {
    std::uint32_t seed;
    std::uint16_t n, value;
  } cases[] = {{0xFFFFFFFF, 65535, 63478}, {0x7FFFFFFF, 2, 0}, {0, 0, 0}, {3, 1000, 94}};
  for (const Case& c : cases) {
    RandSeed = c.seed;
    EXPECT_EQ(Random(c.n), c.value) << "seed " << c.seed;
  }
}

TEST(Delay, WaitsTheGivenMilliseconds) {
  pc::Machine m;
  pc::Run run{m};
  pc::install_vga(m);
  pc::install_dos(m);
  ConsoleStart();
  EXPECT_NEAR(DelayCount, 1000, 5) << "loop passes per millisecond";
  for (std::uint16_t ms : {1, 100, 1000}) {
    pc::Time start = m.now();
    Delay(ms);
    // The slack is 0.015 ms for 1 ms and 5.01 ms for 1000 ms.
    EXPECT_NEAR(double(m.now() - start) / pc::kMillisecond, ms, ms * 0.005 + 0.01) << ms << " ms";
  }
}

}  // namespace

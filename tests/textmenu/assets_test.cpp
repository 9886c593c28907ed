/*
 * Checks the generated screen and page files against their text sources, then against what ends up
 * in video memory. One test runs each builder again and compares bytes. The screen tests pass a
 * built stream through Shown, which loads it into the emulated machine, expands it onto the text
 * page and hands back 4000 bytes, a character and an attribute for each cell. The page tests look
 * at the encoded bytes directly, without a machine.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/program.h"
#include "textmenu/expand_screen.h"
#include "text/asset_file.h"
#include "text/cp866.h"
#include "tools/page_encoder.h"
#include "tools/screen_cruncher.h"
#include "text/text_lines.h"

namespace {

const std::string kDir = TEXTMENU_ASSETS;

std::vector<std::uint8_t> Built(const std::string& name) {
  std::string s = tools::read_file(kDir + "/" + name);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

struct Asset {
  const char* source;
  const char* built;
  std::vector<std::uint8_t> (*build)(std::string_view);
};

const Asset kAssets[] = {
    {"title.art", "title.crunched", tools::crunch_screen}, {"menu.art", "menu.crunched", tools::crunch_screen},
    {"page1.txt", "page1.cp866", tools::encode_page},      {"page2.txt", "page2.cp866", tools::encode_page},
    {"page3.txt", "page3.cp866", tools::encode_page},
};

TEST(TextmenuAssets, RebuildByteForByte) {
  // Editing a source or changing a builder without regenerating the built file fails here, and the
  // message names the file to rebuild.
  for (const Asset& a : kAssets)
    EXPECT_EQ(a.build(tools::read_file(kDir + "/" + a.source)), Built(a.built)) << a.built << " is stale";
}

// The screen as the program shows it: cleared to blanks, then expanded.
std::vector<std::uint8_t> Shown(pc::Machine& m, const std::vector<std::uint8_t>& stream) {
  // ExpandScreen is passed no machine, so each caller holds a pc::Run over m before coming here.
  // The stream sits at 1000:0000, and even a full 64 KB there ends well below the text page at
  // B800:0000.
  m.mem.write(pc::FarPtr{0x1000, 0}, stream.data(), stream.size());
  // 0720h is a space with attribute 07h. Cells the stream skips keep this value, so stale memory
  // can't pass for a picture.
  for (int i = 0; i < 2000; ++i) m.mem.set_w(0xB800, std::uint16_t(i * 2), 0x0720);
  ExpandScreen(pc::FarPtr{0x1000, 0}, pc::FarPtr{0xB800, 0}, std::uint16_t(stream.size()));
  std::vector<std::uint8_t> page(4000);
  m.mem.read(pc::FarPtr{0xB800, 0}, page.data(), page.size());
  return page;
}

// Walks the codes of a stream: the number of next-row codes, and whether it ends on one.
std::pair<int, bool> NextRowCodes(const std::vector<std::uint8_t>& s) {
  int rows = 0;
  bool last = false;
  // Argument bytes are stepped over, so an 18h used as an argument is not counted as a row. For 19
  // 18 18 the walk goes from index 0 to 2 and gives one row, ending on it. An empty stream gives
  // {0, false}.
  for (std::size_t i = 0; i < s.size();) {
    last = s[i] == 0x18;
    rows += last;
    i += s[i] == 0x19 ? 2 : s[i] == 0x1A ? 3 : 1;
  }
  return {rows, last};
}

TEST(TextmenuAssets, ScreensShowTheirPictures) {
  pc::Machine m;
  pc::Run run{m};
  for (const char* name : {"title", "menu"}) {
    tools::Sections src = tools::read_sections(tools::read_file(kDir + "/" + name + ".art"), {"art"}, {"colours"});
    std::vector<std::uint8_t> stream = Built(std::string(name) + ".crunched");
    EXPECT_EQ(stream.size() >> 16, 0u) << name << " needs a 16-bit count";
    EXPECT_EQ(stream[0], 0x0F) << name;
    EXPECT_EQ(stream[1], 0x10) << name << " starts white on black";
    EXPECT_EQ(NextRowCodes(stream), std::make_pair(25, true)) << name;
    std::vector<std::uint8_t> page = Shown(m, stream);
    for (int row = 0; row < 25; ++row) {
      std::vector<std::uint8_t> cells = tools::to_cp866(src["art"][std::size_t(row)].text);
      // Source lines may stop early, and the missing cells count as blanks.
      cells.resize(80, ' ');
      std::string colours = std::size_t(row) < src["colours"].size() ? src["colours"][std::size_t(row)].text : "";
      // Without a colours line, or past its end, a cell is expected in F, bright white.
      colours.resize(80, 'F');
      for (int col = 0; col < 80; ++col) {
        std::size_t at = std::size_t((row * 80 + col) * 2);
        ASSERT_EQ(page[at], cells[std::size_t(col)]) << name << " row " << row + 1 << " column " << col + 1;
        // A blank cell shows no foreground, so its attribute is left unchecked, as is a cell whose
        // colour is given as a space.
        if (cells[std::size_t(col)] != ' ' && colours[std::size_t(col)] != ' ') {
          // The whole attribute byte is compared with one hex digit, so the background must be
          // black too: 'C' demands exactly 0Ch.
          ASSERT_EQ(page[at + 1], std::stoi(std::string(1, colours[std::size_t(col)]), nullptr, 16))
              << name << " row " << row + 1 << " column " << col + 1;
        }
      }
    }
  }
}

TEST(TextmenuAssets, TitleUsesItsFiveColoursOnBlack) {
  pc::Machine m;
  pc::Run run{m};
  std::vector<std::uint8_t> page = Shown(m, Built("title.crunched"));
  std::set<int> colours, box_colours;
  for (int i = 0; i < 2000; ++i) {
    std::uint8_t ch = page[std::size_t(i * 2)], attr = page[std::size_t(i * 2 + 1)];
    if (ch != ' ') colours.insert(attr);
    if (ch >= 0xB3 && ch <= 0xDA) box_colours.insert(attr);  // the box-drawing lines
  }
  // Comparing sets works both ways: a sixth colour fails, and so does one of the five that no cell
  // uses.
  const std::set<int> kFive{0x07, 0x0A, 0x0B, 0x0C, 0x0F};
  EXPECT_EQ(colours, kFive);
  EXPECT_EQ(box_colours, kFive) << "the logo's lines are drawn in all five";
}

TEST(TextmenuAssets, MenuIsWhiteAndLeavesTheEntriesBlank) {
  pc::Machine m;
  pc::Run run{m};
  std::vector<std::uint8_t> page = Shown(m, Built("menu.crunched"));
  for (int i = 0; i < 2000; ++i) {
    int col = i % 80 + 1, row = i / 80 + 1;
    std::uint8_t ch = page[std::size_t(i * 2)];
    // This window is where the menu writes its five entries over the picture. Its first cell is i
    // = 269: 269 % 80 + 1 is column 30 and 269 / 80 + 1 is row 4.
    if (col >= 30 && col <= 43 && row >= 4 && row <= 8) {
      EXPECT_EQ(ch, ' ') << "column " << col << " row " << row;
    } else if (ch != ' ') {
      EXPECT_EQ(page[std::size_t(i * 2 + 1)], 0x0F) << "column " << col << " row " << row;
      EXPECT_LT(ch, 0x80) << "plain ASCII art at column " << col << " row " << row;
    }
  }
}

TEST(TextmenuAssets, PagesAreRowsOf80WithoutControlCharacters) {
  for (const char* name : {"page1", "page2", "page3"}) {
    std::vector<std::uint8_t> page = Built(std::string(name) + ".cp866");
    // a last row of 80 on row 25 would scroll the screen
    EXPECT_LT(page.size(), 25u * 80u) << name << " does not fit the screen";
    for (std::uint8_t b : page) ASSERT_TRUE(b >= 0x20 && b != 0x7F) << name << " holds code " << int(b);
    std::vector<tools::Line> lines = tools::split_lines(tools::read_file(kDir + "/" + name + ".txt"));
    // The last row may be shorter than 80, so the division rounds up: 810 bytes make 11 rows.
    EXPECT_EQ((page.size() + 79) / 80, lines.size()) << name << ": one row per source line";
    int cyrillic = 0;
    // In code page 866 the letters lie in 80h to AFh and E0h to F1h, and the range between holds
    // shades and box lines, which must not count.
    for (std::uint8_t b : page) cyrillic += (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1);
    EXPECT_GT(cyrillic, 100) << name << " is written in Russian";
  }
}

}  // namespace

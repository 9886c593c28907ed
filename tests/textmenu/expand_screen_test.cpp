/*
 * Runs ExpandScreen over small hand-made streams and checks the characters and attributes it
 * leaves in text memory. Expand stores a stream, fills the page and the memory behind it with a
 * marker, and hands back the result, so a test sees both what was written and what was left alone.
 * The table covers colours, runs, row steps and cut-off operands; the last test asks for more
 * cells than a page has.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/program.h"
#include "textmenu/expand_screen.h"

namespace {

constexpr pc::FarPtr kStream{0x1000, 0};
constexpr pc::FarPtr kPage{0xB800, 0};
constexpr std::uint8_t kMarker = 0xEE;  // what the page held before

struct Cell {
  int index;  // cell number, 80 a row
  int ch;     // -1: untouched
  int attr;
};

struct Case {
  const char* what;
  std::vector<std::uint8_t> stream;
  int count;  // -1: the whole stream
  std::vector<Cell> cells;
};

// Blink, background and foreground are separate parts of one attribute: 0x1B, 0x0C, 0x13 give
// 0x80, 0x8C, then 0xBC. Run lengths are stored less one, so 0x1A 29 fills cells 0 to 29, and 0x18
// then goes to cell 80.
const Case kCases[] = {
    {"a count of 0 writes nothing", {0x0F, 'A'}, 0, {{0, -1, -1}}},
    {"character in the current attribute", {0x0F, 0x10, 'A'}, -1, {{0, 'A', 0x0F}, {1, -1, -1}}},
    {"the attribute starts at 0", {'A'}, -1, {{0, 'A', 0x00}}},
    {"background keeps foreground and blink", {0x1B, 0x0C, 0x13, 'x'}, -1, {{0, 'x', 0xBC}}},
    {"foreground keeps background and blink", {0x1B, 0x14, 0x0E, 'x'}, -1, {{0, 'x', 0xCE}}},
    {"two blink toggles cancel", {0x0A, 0x1B, 0x1B, 'x'}, -1, {{0, 'x', 0x0A}}},
    {"0x1C-0x1F are consumed and change nothing", {0x09, 0x1C, 0x1D, 0x1E, 0x1F, 'x'}, -1,
     {{0, 'x', 0x09}, {1, -1, -1}}},
    {"space run of 1", {0x19, 0, 'x'}, -1, {{0, ' ', 0}, {1, 'x', 0}}},
    {"space run of 256", {0x07, 0x19, 255}, -1, {{0, ' ', 7}, {255, ' ', 7}, {256, -1, -1}}},
    {"a run stores a code byte as a character", {0x1A, 4, 0x18, 'x'}, -1,
     {{0, 0x18, 0}, {4, 0x18, 0}, {5, 'x', 0}, {80, -1, -1}}},
    {"a run may cross the row end", {0x1A, 99, '#'}, -1, {{79, '#', 0}, {99, '#', 0}, {100, -1, -1}}},
    {"a short row: next row starts at the row's first cell", {0x1A, 29, '-', 0x18, 'B'}, -1,
     {{29, '-', 0}, {30, -1, -1}, {79, -1, -1}, {80, 'B', 0}}},
    {"a full row: next row lands where the write already is", {0x1A, 79, '=', 0x18, 'B'}, -1,
     {{79, '=', 0}, {80, 'B', 0}, {160, -1, -1}}},
    {"next row steps from the row start", {0x18, 0x18, 'C'}, -1, {{160, 'C', 0}, {0, -1, -1}}},
    {"space run without its length reads nothing past the count", {'A', 0x19, 5}, 2, {{0, 'A', 0}, {1, -1, -1}}},
    {"char run without its character reads nothing past the count", {'A', 0x1A, 3, 'Z'}, 3,
     {{0, 'A', 0}, {1, -1, -1}}},
};

std::vector<std::uint8_t> Expand(pc::Machine& m, const std::vector<std::uint8_t>& stream, int count) {
  m.mem.write(kStream, stream.data(), stream.size());
  // Two pages' worth is marked, so a write past cell 1999 shows up in the second.
  m.mem.fill(kPage, kMarker, 8000);
  // A count below the stream's size leaves real bytes behind it: in the last case, reading too far
  // would find 'Z' and draw four of them.
  ExpandScreen(kStream, kPage, std::uint16_t(count < 0 ? int(stream.size()) : count));
  std::vector<std::uint8_t> page(8000);
  m.mem.read(kPage, page.data(), page.size());
  return page;
}

TEST(ExpandScreen, CodeTable) {
  pc::Machine m;
  pc::Run run{m};
  for (const Case& c : kCases) {
    std::vector<std::uint8_t> page = Expand(m, c.stream, c.count);
    for (const Cell& cell : c.cells) {
      // A cell is two bytes, the character at the even offset and the attribute after it.
      int ch = page[std::size_t(cell.index * 2)], attr = page[std::size_t(cell.index * 2 + 1)];
      if (cell.ch < 0) {
        EXPECT_EQ(ch, kMarker) << c.what << ", cell " << cell.index << " was written";
        EXPECT_EQ(attr, kMarker) << c.what << ", cell " << cell.index << " was written";
      } else {
        EXPECT_EQ(ch, cell.ch) << c.what << ", cell " << cell.index;
        EXPECT_EQ(attr, cell.attr) << c.what << ", cell " << cell.index;
      }
    }
  }
}

TEST(ExpandScreen, StopsAtThePageEnd) {
  pc::Machine m;
  pc::Run run{m};
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 8; ++i) stream.insert(stream.end(), {0x1A, 255, '*'});  // 2048 cells
  stream.push_back('!');
  std::vector<std::uint8_t> page = Expand(m, stream, -1);
  // Byte 3998 is the character of cell 1999, the last one. The runs ask for 48 cells more than the
  // page has, and the '!' after them must not land either.
  EXPECT_EQ(page[3998], '*');
  for (std::size_t i = 4000; i < page.size(); ++i) ASSERT_EQ(page[i], kMarker) << "byte " << i << " past the page";
}

}  // namespace

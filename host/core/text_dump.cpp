/*
 * Turns an 80x25 text page, two bytes per cell (character, then attribute), into lines of UTF-8,
 * plain or with ANSI colours. Both forms cut the blank end of each row; the coloured one keeps
 * blanks with a background colour and drops empty rows at the bottom. The page must hold at least
 * 4000 bytes, as no size is checked.
 */
#include "host/core/text_dump.h"

#include <string>

#include "text/cp866.h"

namespace host {

namespace {

constexpr int kColumns = 80, kRows = 25;

// ANSI colour numbers in the PC's colour order (blue is bit 0 there, red bit 0 here).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Attribute 0x1E, bright yellow on blue, gives 0;93;44. Bit 7 selects a bright background, not
// blinking.
std::string sgr(std::uint8_t attr) {
  int fg = attr & 7, bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  s += std::to_string((attr & 0x08 ? 90 : 30) + kAnsi[fg]) + ";";
  s += std::to_string((attr & 0x80 ? 100 : 40) + kAnsi[bg]) + "m";
  return s;
}

int row_length(const std::vector<std::uint8_t>& page, int row, bool blank_counts_by_colour) {
  int n = kColumns;
  while (n > 0) {
    std::size_t at = std::size_t((row * kColumns + n - 1) * 2);
    bool blank = page[at] == ' ' || page[at] == 0;
    if (!blank || (blank_counts_by_colour && (page[at + 1] & 0x70) != 0)) break;
    --n;
  }
  return n;
}

}  // namespace

std::string cp866_to_utf8(std::uint8_t b) { return tools::utf8(tools::cp866_char(b)); }

std::string page_text(const std::vector<std::uint8_t>& page) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    int n = row_length(page, row, false);
    for (int col = 0; col < n; ++col) out += cp866_to_utf8(page[std::size_t((row * kColumns + col) * 2)]);
    out += '\n';
  }
  return out;
}

std::string page_ansi(const std::vector<std::uint8_t>& page) {
  std::string out;
  int rows = kRows;
  while (rows > 0 && row_length(page, rows - 1, true) == 0) --rows;
  for (int row = 0; row < rows; ++row) {
    int n = row_length(page, row, true);
    // No attribute equals -1, so a row's first cell sets its colour again after the reset that
    // ended the row before.
    int last = -1;
    for (int col = 0; col < n; ++col) {
      std::size_t at = std::size_t((row * kColumns + col) * 2);
      if (page[at + 1] != last) out += sgr(page[at + 1]);
      last = page[at + 1];
      out += cp866_to_utf8(page[at]);
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace host

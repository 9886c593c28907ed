/*
 * Walks the picture once with a single line index: leading comments, then the glyphs strictly in
 * code order, then nothing but blank lines. Since every glyph must give all its rows, the table's
 * offset for a glyph is its code times 16.
 */
#include "tools/caption_font.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "text/text_lines.h"

namespace tools {

namespace {
constexpr int kGlyphs = 256;
constexpr int kRows = 16;

[[noreturn]] void fault(const Line& line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line.number) + ": " + what);
}

std::uint8_t row_byte(const Line& line) {
  if (line.text.size() != 8) fault(line, "a glyph row has 8 cells");
  std::uint8_t v = 0;
  for (int c = 0; c < 8; ++c) {
    char ch = line.text[std::size_t(c)];
    if (ch != '#' && ch != '.') fault(line, "a cell is '#' or '.'");
    // The leftmost cell is bit 7, so "#......#" gives 0x81.
    if (ch == '#') v = std::uint8_t(v | 0x80 >> c);
  }
  return v;
}
}  // namespace

std::vector<std::uint8_t> build_caption_font(std::string_view picture) {
  std::vector<Line> lines = split_lines(picture);
  std::vector<std::uint8_t> font;
  std::size_t i = 0;
  while (i < lines.size() && (lines[i].text.empty() || lines[i].text[0] == '#')) ++i;
  for (int code = 0; code < kGlyphs; ++code) {
    while (i < lines.size() && lines[i].text.empty()) ++i;
    if (i >= lines.size()) throw std::runtime_error("glyph " + std::to_string(code) + " is missing");
    char expect[16];
    std::snprintf(expect, sizeof expect, "glyph %02X", code);
    // The match is exact, with capital hexadecimal digits: glyph 10 must read "glyph 0A".
    if (lines[i].text != expect) fault(lines[i], std::string("expected \"") + expect + "\"");
    ++i;
    for (int r = 0; r < kRows; ++r, ++i) {
      if (i >= lines.size()) throw std::runtime_error("the last glyph is short of rows");
      // Blank lines are skipped only between glyphs; one among the rows fails the width check.
      font.push_back(row_byte(lines[i]));
    }
  }
  for (; i < lines.size(); ++i)
    if (!lines[i].text.empty()) fault(lines[i], "text after the last glyph");
  return font;
}

}  // namespace tools

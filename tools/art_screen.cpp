/*
 * Reads the two sections and lays them out as character and attribute pairs, band first. The
 * output size does not depend on the source: short or absent rows are filled with blanks, so each
 * row is 160 bytes.
 */
#include "tools/art_screen.h"

#include <stdexcept>
#include <string>

#include "text/cp866.h"
#include "text/text_lines.h"

namespace tools {

namespace {
constexpr int kColumns = 80;
constexpr std::uint8_t kAttribute = 0x0F;

void put_rows(std::vector<std::uint8_t>& out, const std::vector<Line>& lines, int rows, const char* what) {
  // Blank lines count as rows too, even at the end of a section; the error names the first line
  // too many.
  if (int(lines.size()) > rows)
    throw std::runtime_error("line " + std::to_string(lines[std::size_t(rows)].number) + ": the " + what +
                             " has " + std::to_string(rows) + " rows");
  for (int r = 0; r < rows; ++r) {
    std::vector<std::uint8_t> text;
    if (r < int(lines.size())) {
      const Line& line = lines[std::size_t(r)];
      text = to_cp866(line);
      // Measured after conversion, since one cell may take several bytes in UTF-8.
      if (text.size() > kColumns)
        throw std::runtime_error("line " + std::to_string(line.number) + ": longer than 80 cells");
    }
    text.resize(kColumns, ' ');
    for (std::uint8_t ch : text) {
      out.push_back(ch);
      out.push_back(kAttribute);
    }
  }
}
}  // namespace

std::vector<std::uint8_t> build_art_screen(std::string_view source) {
  Sections s = read_sections(source, {"band", "art"});  // both required
  std::vector<std::uint8_t> out;
  put_rows(out, s["band"], kBandRows, "band");
  put_rows(out, s["art"], kArtRows, "art");
  return out;
}

}  // namespace tools

/*
 * Turns a drawn 25-row screen and its optional colour layer into a byte stream of literal
 * characters, colour codes and run codes. Each row is converted to CP866 and crunched on its own,
 * while the current colour carries over from one row to the next. A colour code is therefore
 * written only where a visible character needs another colour than the last one set.
 */
#include "tools/screen_cruncher.h"

#include <stdexcept>
#include <string>

#include "text/cp866.h"
#include "text/excerpt.h"
#include "text/text_lines.h"

namespace tools {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::uint8_t kWhite = 0x0F;
constexpr std::uint8_t kBlackBackground = 0x10;
constexpr std::uint8_t kNextRow = 0x18;
constexpr std::uint8_t kSpaceRun = 0x19;
constexpr std::uint8_t kCharRun = 0x1A;
// Shortest runs worth a run code: its two or three bytes against the literal cells.
constexpr int kMinSpaceRun = 3;
constexpr int kMinCharRun = 4;

// Gives the foreground as 0 to 15, which is also the colour code itself: 'C' gives 12. A column
// past the layer's end is white.
std::uint8_t colour_of(const std::string& layer, std::size_t col, int line) {
  if (col >= layer.size() || layer[col] == ' ' || layer[col] == '.') return kWhite;
  char c = layer[col];
  if (c >= '0' && c <= '9') return std::uint8_t(c - '0');
  if (c >= 'A' && c <= 'F') return std::uint8_t(c - 'A' + 10);
  throw std::runtime_error("line " + std::to_string(line) + ": colour letter '" + excerpt(std::string(1, c)) +
                           "' is not a hex digit");
}

void crunch_row(const std::vector<std::uint8_t>& cells, const std::string& layer, int line,
                std::uint8_t& colour, std::vector<std::uint8_t>& out) {
  // An all-blank row shrinks to end 0 and leaves just the next-row code.
  std::size_t end = cells.size();
  while (end > 0 && cells[end - 1] == ' ') --end;  // the cleared screen supplies the rest
  for (std::size_t i = 0; i < end;) {
    std::uint8_t ch = cells[i];
    std::size_t n = 1;
    if (ch == ' ') {
      while (i + n < end && cells[i + n] == ' ') ++n;
      if (n >= kMinSpaceRun) {
        out.insert(out.end(), {kSpaceRun, std::uint8_t(n - 1)});
      } else {
        out.insert(out.end(), n, ' ');
      }
    } else {
      // Colour is looked up only for visible cells, so a space neither changes it nor has its
      // layer letter checked.
      std::uint8_t want = colour_of(layer, i, line);
      if (want != colour) out.push_back(colour = want);
      while (i + n < end && cells[i + n] == ch && colour_of(layer, i + n, line) == want) ++n;
      // Five 'A' in colour 4 after white become 04 1A 04 41. A run holds at most the 80 cells of a
      // row, so n - 1 fits the byte.
      if (n >= kMinCharRun || ch < 0x20) {
        // a character below 0x20 would read as a code: only a run stores it
        out.insert(out.end(), {kCharRun, std::uint8_t(n - 1), ch});
      } else {
        out.insert(out.end(), n, ch);
      }
    }
    i += n;
  }
  out.push_back(kNextRow);
}

}  // namespace

std::vector<std::uint8_t> crunch_screen(std::string_view source) {
  Sections s = read_sections(source, {"art"}, {"colours"});
  const std::vector<Line>& art = s.at("art");
  const std::vector<Line>& layer = s.at("colours");
  if (art.size() != kRows) throw std::runtime_error("the picture has " + std::to_string(art.size()) + " rows, not 25");
  if (layer.size() > kRows) throw std::runtime_error("the colour layer has more than 25 rows");

  std::vector<std::uint8_t> out{kWhite, kBlackBackground};
  std::uint8_t colour = kWhite;
  for (int row = 0; row < kRows; ++row) {
    const Line& a = art[std::size_t(row)];
    std::vector<std::uint8_t> cells = to_cp866(a);
    if (cells.size() > kColumns) throw std::runtime_error("line " + std::to_string(a.number) + " is wider than 80");
    // A missing layer row counts as empty, which makes its cells white.
    std::string colours = std::size_t(row) < layer.size() ? layer[std::size_t(row)].text : std::string();
    crunch_row(cells, colours, a.number, colour, out);
  }
  return out;
}

}  // namespace tools

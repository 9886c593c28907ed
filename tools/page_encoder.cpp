/*
 * Turns each source line into a row of code page bytes, checks it and appends it to one continuous
 * page.
 */
#include "tools/page_encoder.h"

#include <stdexcept>
#include <string>

#include "text/cp866.h"
#include "text/text_lines.h"

namespace tools {

namespace {
constexpr std::size_t kColumns = 80;
}

std::vector<std::uint8_t> encode_page(std::string_view source) {
  std::vector<Line> lines = split_lines(source);
  std::vector<std::uint8_t> page;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::uint8_t> row = to_cp866(lines[i]);
    std::string where = "line " + std::to_string(lines[i].number);
    // Width is measured after conversion, in code page bytes, since UTF-8 may take several bytes
    // for one character.
    if (row.size() > kColumns) throw std::runtime_error(where + " is wider than 80");
    for (std::uint8_t b : row)
      if (b < 0x20 || b == 0x7F) throw std::runtime_error(where + " holds a control character");
    if (i + 1 < lines.size()) row.resize(kColumns, ' ');
    page.insert(page.end(), row.begin(), row.end());
  }
  return page;
}

}  // namespace tools

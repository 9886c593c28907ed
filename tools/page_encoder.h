// Builds a page text from its source: UTF-8 lines of up to 80 characters, which
// become code page 866 rows of exactly 80, padded with blanks; the last row stays
// as long as its line. The page holds no line ends: the console's wrap makes the rows.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tools {

// Throws std::runtime_error with the line at fault.
std::vector<std::uint8_t> encode_page(std::string_view source);

}  // namespace tools

// UTF-8 text to code page 866, the character set of the programs' screens and pages.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/text_lines.h"

namespace tools {

// One line of UTF-8 as code page 866 bytes; throws std::runtime_error for a character
// the code page lacks or for broken UTF-8.
std::vector<std::uint8_t> to_cp866(std::string_view utf8);
// The same for a line of a source; the error names the line.
std::vector<std::uint8_t> to_cp866(const Line& line);

}  // namespace tools

// Code page 866, the character set of the ROM fonts and of the programs' screens and
// pages: UTF-8 text to its bytes, and each byte to the character the font shows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_lines.h"

namespace tools {

// One line of UTF-8 as code page 866 bytes; throws std::runtime_error for a character
// the code page lacks or for broken UTF-8.
std::vector<std::uint8_t> to_cp866(std::string_view utf8);
// The same for a line of a source; the error names the line.
std::vector<std::uint8_t> to_cp866(const Line& line);

// What the ROM font shows for a byte: the PC's symbols for 0x00-0x1F (0x00 a blank)
// and 0x7F, ASCII, and the code page's letters, lines and signs for 0x80-0xFF.
char32_t cp866_char(std::uint8_t byte);
// One character as UTF-8.
std::string utf8(char32_t c);

}  // namespace tools

// The text page as text: code page 866 decoded to UTF-8, the glyphs of the control
// codes as the ROM font draws them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The UTF-8 form of one character cell's byte.
std::string cp866_to_utf8(std::uint8_t byte);

// The 25 rows of an 80x25 page (character, attribute pairs), trailing blanks cut,
// each ending in a line end.
std::string page_text(const std::vector<std::uint8_t>& page);

// The rows down to the last one that shows something, with their colours as ANSI
// escape sequences, for a terminal.
std::string page_ansi(const std::vector<std::uint8_t>& page);

}  // namespace host

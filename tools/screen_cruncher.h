// Builds a crunched text screen from its source: a picture of 25 rows of up to 80
// cells in UTF-8, with a colour layer of one letter per cell.
//
// Source layout: lines starting with '#' are comments. "=art" starts the picture
// (25 lines), "=colours" the colour layer (up to 25 lines, optional): a hex digit is
// the cell's foreground on black; a blank, a '.' or no letter at all means white (F).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tools {

// The crunched stream: white on black first, each row ended by a next-row code.
// Throws std::runtime_error with the line at fault.
std::vector<std::uint8_t> crunch_screen(std::string_view source);

}  // namespace tools

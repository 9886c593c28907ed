// wavetext's caption font: a picture of 256 glyphs of 8 x 16 dots to the 4096-byte
// glyph table (16 bytes a glyph, bit 7 the leftmost dot).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tools {

// Lines starting with '#' before the first glyph are comments; each glyph is a line
// "glyph XX" (its code in hexadecimal, in order from 00) and 16 rows of 8 cells of '#'
// or '.'. Throws std::runtime_error naming the line of a fault.
std::vector<std::uint8_t> build_caption_font(std::string_view picture);

}  // namespace tools

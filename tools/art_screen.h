// wavetext's viewer screens: the blank status band (2 rows) and the art screen (71
// rows), 80 cells a row, character then attribute 0x0F, the band first, one right
// after the other as the program stores them.
//
// Source layout: lines starting with '#' before the first marker are comments.
// "=band" starts the band (up to 2 lines), "=art" the art (up to 71 lines); lines
// are UTF-8 of up to 80 characters in code page 866, padded with blanks.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tools {

constexpr int kBandRows = 2;
constexpr int kArtRows = 71;

// 320 + 11360 bytes. Throws std::runtime_error with the line at fault.
std::vector<std::uint8_t> build_art_screen(std::string_view source);

}  // namespace tools

// The module builder: a score in text to a Reality AdLib Tracker module, format
// version 1 (the version byte 0x10), as wavetext embeds it.
//
// Score lines ('#' starts a comment, blank lines are ignored):
//   title <text>                        the module's description
//   speed <1-31>                        ticks per line at the start
//   instrument <1-31> <name> <11 hex bytes>
//                                       the OPL2 registers in the module's order:
//                                       20h carrier, 20h modulator, 40h c, 40h m,
//                                       60h c, 60h m, 80h c, 80h m, C0h, E0h c, E0h m
//   bar <name> <cells>                  a run of lines for one channel
//   pattern <0-31> <channel 0-8> <instrument> <bar names>
//                                       the channel's lines in that pattern, from line 0
//   order <pattern numbers>             the order list; the tune loops to its start
// A cell is "." (nothing), "off" (key off) or a note such as "C-3", "F#4" with an
// optional volume "v0"-"v64" after it ("A-2v40"). Every note is struck with the
// pattern line's instrument. "[ cells ]*n" repeats a group n times.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tools {

// Throws std::runtime_error with the line at fault.
std::vector<std::uint8_t> build_rad_module(std::string_view score);

}  // namespace tools

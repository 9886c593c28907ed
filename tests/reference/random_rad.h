// Version 1 RAD modules made from a stream of bytes (a seeded generator's or a
// fuzzer's) for comparing players: well formed, and every part of the format in play
// with the values that find a player's edges (every effect with parameters past 99 and
// past 127, speed 0, jump markers, breaks, lines out of order, cells repeating a
// channel, notes 13 and 14, instruments the module does not define, patterns missing).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace reference {

std::vector<std::uint8_t> random_rad_module(const std::function<std::uint8_t()>& next_byte);

}  // namespace reference

// The runtime's random numbers: a 32-bit linear congruential generator.
#pragma once
#include <cstdint>

extern std::uint32_t RandSeed;

// 0 to n - 1.
std::uint16_t Random(std::uint16_t n);
// Seeds the generator from DOS's time of day.
void Randomize();

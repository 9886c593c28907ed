// Basic types of the virtual PC: virtual time and real-mode addresses.
#pragma once
#include <cstdint>
#include <limits>

namespace pc {

// Virtual time in picoseconds since the machine was switched on.
using Time = std::int64_t;
constexpr Time kMicrosecond = 1'000'000;
constexpr Time kMillisecond = 1'000'000'000;
constexpr Time kSecond = 1'000'000'000'000;
constexpr Time kNever = std::numeric_limits<Time>::max();

// Exact time of the n-th period of a clock that runs `hz_num / hz_den` times a second.
constexpr Time period_time(std::int64_t n, std::int64_t hz_num, std::int64_t hz_den = 1) {
  __extension__ using Wide = __int128;  // n * 10^12 overflows 64 bits after a few days
  return static_cast<Time>(static_cast<Wide>(n) * kSecond * hz_den / hz_num);
}

// A real-mode far address.
struct FarPtr {
  std::uint16_t seg = 0;
  std::uint16_t off = 0;
  constexpr std::uint32_t linear() const { return ((std::uint32_t(seg) << 4) + off) & 0xFFFFF; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

}  // namespace pc

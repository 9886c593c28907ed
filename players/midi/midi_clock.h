// The song's time in timer input clocks (1193182 Hz) from the tempo map: a song tick
// is tempo / division microseconds (ticks per quarter note), or a fixed fraction of
// a second for a SMPTE division (frames per second and ticks per frame).
#pragma once
#include <cstdint>

namespace midi {

constexpr std::uint64_t kTimerHz = 1193182;
constexpr std::uint32_t kDefaultTempo = 500000;

struct SongClock {
  std::uint64_t tick = 0;   // where the current tempo took over...
  std::uint64_t clock = 0;  // ...and the clock there
  std::uint64_t numerator = 0, denominator = 1;  // timer clocks per tick
  bool smpte = false;
};

// The clock at the song's start for a header's division, at the default tempo.
SongClock StartClock(std::uint16_t division);
// The timer clock at which `tick` falls (tick at or after the current tempo's start).
std::uint64_t ClockAt(const SongClock& c, std::uint64_t tick);
// A tempo change at `tick`; a SMPTE-timed song keeps its fixed rate.
void SetTempo(SongClock& c, std::uint64_t tick, std::uint32_t tempo);

}  // namespace midi

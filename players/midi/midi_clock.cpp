/*
 * Maps song ticks to timer clocks along a straight line from the last tempo change; each change
 * moves that starting point and sets a new slope.
 */
#include "players/midi/midi_clock.h"

namespace midi {

namespace {
constexpr std::uint64_t kMicrosPerSecond = 1000000;
__extension__ using Wide = unsigned __int128;  // ticks x tempo x clock rate passes 64 bits
}  // namespace

SongClock StartClock(std::uint16_t division) {
  SongClock c;
  if (division & 0x8000) {
    // The high byte is the negated frame rate: 0xE728 gives 25 frames of 40 ticks, 1000 ticks a
    // second.
    auto frames = std::uint64_t(-std::int8_t(division >> 8));
    c.smpte = true;
    c.numerator = kTimerHz;
    c.denominator = frames * (division & 0xFF);
    if (c.denominator == 0) c.denominator = 1;
  } else {
    c.numerator = kDefaultTempo * kTimerHz;
    c.denominator = division * kMicrosPerSecond;
  }
  return c;
}

std::uint64_t ClockAt(const SongClock& c, std::uint64_t tick) {
  return c.clock + std::uint64_t(Wide(tick - c.tick) * c.numerator / c.denominator);
}

void SetTempo(SongClock& c, std::uint64_t tick, std::uint32_t tempo) {
  if (c.smpte) return;
  std::uint64_t division = c.denominator / kMicrosPerSecond;
  // Must come first: it needs the old tick and ratio to place the change.
  c.clock = ClockAt(c, tick);
  c.tick = tick;
  c.numerator = std::uint64_t(tempo) * kTimerHz;
  c.denominator = division * kMicrosPerSecond;
}

}  // namespace midi

// A RAD module (Reality AdLib Tracker, format version 1) where it lies, at offset 0
// of its segment: its parts found and its structure checked once, before it plays, so
// that playing reads only what the check walked. Reads past the segment's end give 0.
#pragma once
#include <cstdint>

namespace rad {

constexpr int kChannels = 9;
constexpr int kLines = 64;  // of a pattern
constexpr int kPatterns = 32;
constexpr int kInstruments = 31;  // the numbers a cell can name
constexpr int kInstrumentBytes = 11;
// The first offset the checks treat as past the module: the segment and one zero byte
// after it, so that a module whose last byte is cut off still plays.
constexpr std::uint32_t kEnd = 0x10001;

struct Tune {
  std::uint16_t segment;
  std::uint8_t speed;                              // ticks a line at the start
  std::uint16_t instrument[kInstruments + 1];      // instrument n's registers; 0: not defined
  std::uint16_t orders;                            // the order list's first entry
  std::uint8_t order_count;
  std::uint16_t pattern[kPatterns];                // where each pattern starts; 0: none
};

// One channel's entry on a pattern line, as stored.
struct Cell {
  std::uint8_t channel;
  std::uint8_t note;    // 1-12 C# to C, 15 key off, 0 none
  std::uint8_t octave;
  std::uint8_t instrument;  // 0: none
  std::uint8_t effect;
  std::uint8_t param;   // 0 unless there is an effect
  bool last;            // of its line
};

// The tune's byte at `offset`; 0 past the segment.
std::uint8_t byte_at(const Tune& t, std::uint32_t offset);

// Finds the module's parts: false when it is no version 1 module or a part of it
// runs past the segment or is out of range (an instrument number out of order, an
// order entry naming a pattern past 31 or a jump past the list, a pattern line past
// 63 or a channel past 8). Notes, effects and parameters are not checked: every value
// has a way to play.
bool read_tune(std::uint16_t segment, Tune& t);

// The cell at `at` (a channel byte); `at` moves past it.
Cell read_cell(const Tune& t, std::uint32_t& at);
// The first stored line of the pattern from `at` (a line byte) whose number is `line`
// or more, or 0 when none is; 0 stays 0.
std::uint32_t skip_to_line(const Tune& t, std::uint32_t at, int line);

}  // namespace rad

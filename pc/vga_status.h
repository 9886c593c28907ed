// Where the VGA's beam is, and what input status register 1 (0x3DA) shows there.
// Both video modes run 800 dots a line at 25.175 MHz and 449 lines a frame
// (70.086 Hz): lines 0-399 are displayed, 400-448 are border, blanking and retrace.
// Line L, counted from power on, starts at period_time(L * 800, 25175000); frame 1
// starts at line 0 at time 0.
#pragma once
#include <cstdint>

#include "pc/types.h"

namespace pc::vga_beam {

constexpr std::int64_t kDotClock = 25'175'000;
constexpr std::int64_t kDotsPerLine = 800;
constexpr std::int64_t kDisplayDots = 640;      // display enable within a line
constexpr std::int64_t kLinesPerFrame = 449;
constexpr std::int64_t kDisplayLines = 400;
constexpr std::int64_t kRetraceStart = 412;     // vertical retrace on lines 412-413
constexpr std::int64_t kRetraceEnd = 414;

constexpr std::uint8_t kDisplayDisabled = 0x01;
constexpr std::uint8_t kVerticalRetrace = 0x08;

// period_time(dot, kDotClock) without 128-bit division: a dot lasts 40000000/1007 ps.
constexpr std::int64_t kDotPsNum = 40'000'000, kDotPsDen = 1007;
static_assert(kSecond * kDotPsDen == kDotClock * kDotPsNum);
constexpr Time dot_time(std::int64_t dot) {
  return dot / kDotPsDen * kDotPsNum + dot % kDotPsDen * kDotPsNum / kDotPsDen;
}
constexpr Time line_time(std::int64_t line) { return dot_time(line * kDotsPerLine); }
// Line `line` of frame `n` (frames count from 1).
constexpr Time frame_line_time(std::uint64_t n, std::int64_t line) {
  return line_time(std::int64_t(n - 1) * kLinesPerFrame + line);
}

// The dot (counted from power on) being scanned at `t`.
std::int64_t dot_at(Time t);
// Frame number being scanned at `t` and the line within it.
struct Beam {
  std::uint64_t frame;
  std::int64_t line;
  std::int64_t dot;  // within the line
};
Beam beam_at(Time t);

// Bits 0 and 3 of input status register 1 at `t`, and the first instant after `t`
// at which they change.
struct Status {
  std::uint8_t value;
  Time until;
};
Status status_at(Time t);

// A stretch of dots over which the bits keep one value: it ends at dot `end` of the
// frame that starts at dot `frame`.
struct StatusStretch {
  std::int64_t frame, end;
  std::uint8_t value;
};

// The register as a polling loop reads it: the value at `t`, found from the stretch of
// the read before when `t` lies in it or the next (without dividing the time).
class StatusScan {
 public:
  StatusScan();
  const Status& at(Time t) {
    if (t < from_ || t >= now_.until) step(t);
    return now_;
  }

 private:
  void step(Time t);
  StatusStretch stretch_;
  Time from_;
  Status now_;  // the stretch's value and end
};

}  // namespace pc::vga_beam

/*
 * Turns a time into a dot count, and that into a beam position or a stretch of dots with constant
 * status bits. StatusScan keeps the last stretch and steps to its neighbour when the time lies
 * there; other moves divide the time again.
 */
#include "pc/vga_status.h"

namespace pc::vga_beam {

std::int64_t dot_at(Time t) {
  std::int64_t d = t / kDotPsNum * kDotPsDen + t % kDotPsNum * kDotPsDen / kDotPsNum;
  // Dot 1 starts at 39721.9 ps, rounded down to 39721; at t = 39721 the division gives 0 and this
  // makes it 1.
  if (dot_time(d + 1) <= t) ++d;  // dot times round down: t may lie in the next dot
  return d;
}

Beam beam_at(Time t) {
  std::int64_t d = dot_at(t);
  std::int64_t line = d / kDotsPerLine;
  return {std::uint64_t(line / kLinesPerFrame) + 1, line % kLinesPerFrame, d % kDotsPerLine};
}

namespace {

// The stretch holding dot `dot` of line `line` of the frame starting at dot `frame`.
StatusStretch stretch_in(std::int64_t frame, std::int64_t line, std::int64_t dot) {
  if (line < kDisplayLines) {
    std::int64_t start = line * kDotsPerLine;
    if (dot < kDisplayDots) return {frame, start + kDisplayDots, 0};
    return {frame, line + 1 < kDisplayLines ? start + kDotsPerLine : kRetraceStart * kDotsPerLine, kDisplayDisabled};
  }
  if (line < kRetraceStart) return {frame, kRetraceStart * kDotsPerLine, kDisplayDisabled};
  if (line < kRetraceEnd) return {frame, kRetraceEnd * kDotsPerLine, kDisplayDisabled | kVerticalRetrace};
  return {frame, kLinesPerFrame * kDotsPerLine, kDisplayDisabled};
}

Time end_time(const StatusStretch& s) { return dot_time(s.frame + s.end); }

// The stretch holding dot `d`.
StatusStretch stretch_at(std::int64_t d) {
  std::int64_t line = d / kDotsPerLine;
  std::int64_t in_frame = line % kLinesPerFrame;
  return stretch_in((line - in_frame) * kDotsPerLine, in_frame, d % kDotsPerLine);
}

StatusStretch stretch_after(const StatusStretch& s) {
  if (s.end == kLinesPerFrame * kDotsPerLine) return stretch_in(s.frame + s.end, 0, 0);
  return stretch_in(s.frame, s.end / kDotsPerLine, s.end % kDotsPerLine);
}

}  // namespace

Status status_at(Time t) {
  StatusStretch s = stretch_at(dot_at(t));
  return {s.value, end_time(s)};
}

StatusScan::StatusScan() : stretch_(stretch_at(0)), from_(0), now_{stretch_.value, end_time(stretch_)} {}

void StatusScan::step(Time t) {
  StatusStretch next = stretch_after(stretch_);
  Time next_end = end_time(next);
  if (t >= now_.until && t < next_end) {
    from_ = now_.until;
  } else {
    next = stretch_at(dot_at(t));
    next_end = end_time(next);
    // The stretch's real start is not worked out, so an earlier time within it leads here again.
    from_ = t;
  }
  stretch_ = next;
  now_ = {next.value, next_end};
}

}  // namespace pc::vga_beam

#include "pc/vga_status.h"

namespace pc::vga_beam {

std::int64_t dot_at(Time t) {
  std::int64_t d = t / kDotPsNum * kDotPsDen + t % kDotPsNum * kDotPsDen / kDotPsNum;
  if (dot_time(d + 1) <= t) ++d;  // dot times round down: t may lie in the next dot
  return d;
}

Beam beam_at(Time t) {
  std::int64_t d = dot_at(t);
  std::int64_t line = d / kDotsPerLine;
  return {std::uint64_t(line / kLinesPerFrame) + 1, line % kLinesPerFrame, d % kDotsPerLine};
}

Status status_at(Time t) {
  std::int64_t d = dot_at(t);
  std::int64_t line = d / kDotsPerLine;
  std::int64_t in_frame = line % kLinesPerFrame;
  std::int64_t frame_start = line - in_frame;
  if (in_frame < kDisplayLines) {
    if (d % kDotsPerLine < kDisplayDots) return {0, dot_time(line * kDotsPerLine + kDisplayDots)};
    return {kDisplayDisabled, line_time(in_frame + 1 < kDisplayLines ? line + 1 : frame_start + kRetraceStart)};
  }
  if (in_frame < kRetraceStart) return {kDisplayDisabled, line_time(frame_start + kRetraceStart)};
  if (in_frame < kRetraceEnd) return {kDisplayDisabled | kVerticalRetrace, line_time(frame_start + kRetraceEnd)};
  return {kDisplayDisabled, line_time(frame_start + kLinesPerFrame)};
}

}  // namespace pc::vga_beam

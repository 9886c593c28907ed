#include "pc/vga_status.h"

namespace pc::vga_beam {

std::int64_t dot_at(Time t) {
  std::int64_t d = t / kDotPsNum * kDotPsDen + t % kDotPsNum * kDotPsDen / kDotPsNum;
  while (dot_time(d + 1) <= t) ++d;  // period_time rounds down: settle on the exact dot
  while (d > 0 && dot_time(d) > t) --d;
  return d;
}

Beam beam_at(Time t) {
  std::int64_t d = dot_at(t);
  std::int64_t line = d / kDotsPerLine;
  return {std::uint64_t(line / kLinesPerFrame) + 1, line % kLinesPerFrame, d % kDotsPerLine};
}

std::uint8_t status_at(Time t) {
  Beam b = beam_at(t);
  std::uint8_t v = 0;
  if (b.line >= kDisplayLines || b.dot >= kDisplayDots) v |= kDisplayDisabled;
  if (b.line >= kRetraceStart && b.line < kRetraceEnd) v |= kVerticalRetrace;
  return v;
}

Time status_changes_after(Time t) {
  std::int64_t d = dot_at(t);
  std::int64_t line = d / kDotsPerLine;
  std::int64_t in_frame = line % kLinesPerFrame;
  std::int64_t frame_start = line - in_frame;
  if (in_frame < kDisplayLines) {
    if (d % kDotsPerLine < kDisplayDots) return dot_time(line * kDotsPerLine + kDisplayDots);
    return line_time(in_frame + 1 < kDisplayLines ? line + 1 : frame_start + kRetraceStart);
  }
  if (in_frame < kRetraceStart) return line_time(frame_start + kRetraceStart);
  if (in_frame < kRetraceEnd) return line_time(frame_start + kRetraceEnd);
  return line_time(frame_start + kLinesPerFrame);
}

}  // namespace pc::vga_beam

/*
 * Walks the byte stream once, keeping a current attribute, a write position and the start of the
 * current row. Colour codes change only the attribute, while characters and runs write cells with
 * it. Decoding ends when the count is used up, a run lacks its operands, or a cell would fall
 * outside the 4000-byte page.
 */
#include "textmenu/expand_screen.h"

#include "pc/pc.h"

namespace {
constexpr std::uint16_t kRowBytes = 160;
constexpr std::uint16_t kPageBytes = 4000;
}  // namespace

void ExpandScreen(pc::FarPtr source, pc::FarPtr dest, std::uint16_t count) {
  std::uint8_t attr = 0x00;
  std::uint16_t pos = dest.off;
  std::uint16_t row_start = dest.off;
  std::uint16_t src = source.off;
  std::uint16_t left = count;
  auto next = [&] {
    --left;
    return pc::peekb(source.seg, src++);
  };
  // a run or character past the page end has nothing to land on: the stream stops there
  auto put = [&](std::uint8_t ch) {
    if (std::uint16_t(pos - dest.off) >= kPageBytes) return false;
    pc::pokeb(dest.seg, pos, ch);
    pc::pokeb(dest.seg, std::uint16_t(pos + 1), attr);
    pos = std::uint16_t(pos + 2);
    return true;
  };
  auto run = [&](int cells, std::uint8_t ch) {
    for (int i = 0; i < cells; ++i)
      if (!put(ch)) return false;
    return true;
  };

  while (left > 0) {
    std::uint8_t code = next();
    bool inside = true;
    if (code <= 0x0F) {
      attr = std::uint8_t((attr & 0xF0) | code);
    } else if (code <= 0x17) {
      // Replaces background bits 4 to 6 and keeps blink and foreground: 0x14 turns 0x0F into 0x4F.
      attr = std::uint8_t((attr & 0x8F) | (code - 0x10) << 4);
    } else if (code == 0x18) {
      // Counts from the row's start, not from the write position, so a partly filled row still
      // leads to column 0 of the next.
      row_start = std::uint16_t(row_start + kRowBytes);
      pos = row_start;
    } else if (code == 0x19) {
      if (left < 1) return;  // the run's length is missing
      inside = run(next() + 1, ' ');
    } else if (code == 0x1A) {
      if (left < 2) return;  // the run's length or character is missing
      int cells = next() + 1;
      inside = run(cells, next());
    } else if (code == 0x1B) {
      attr ^= 0x80;
    } else if (code >= 0x20) {
      inside = put(code);
    }
    if (!inside) return;
  }
}

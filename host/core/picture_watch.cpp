#include "host/core/picture_watch.h"

#include <bit>
#include <cstring>

#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

namespace {
constexpr std::uint32_t kTextBytes = 0x8000, kGraphicsBytes = 0x10000;

// Whether a character of the text page has its attribute's blink bit: the odd bytes,
// eight bytes at a time.
bool blink_bit_anywhere(const std::uint8_t* text) {
  static_assert(std::endian::native == std::endian::little, "attribute bytes are the odd ones of a word");
  constexpr std::uint64_t kAttributeTops = 0x8000800080008000;
  for (std::uint32_t i = 0; i < kTextBytes; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, 8);
    if (word & kAttributeTops) return true;
  }
  return false;
}

// Whether `count` bytes at `p` differ from `copy`, which then holds them.
bool refresh(std::vector<std::uint8_t>& copy, const std::uint8_t* p, std::size_t count) {
  if (copy.size() == count && std::memcmp(copy.data(), p, count) == 0) return false;
  copy.assign(p, p + count);
  return true;
}
}  // namespace

bool PictureWatch::changed(const pc::Machine& m, std::uint64_t n) {
  const pc::Vga& v = *m.vga;
  now_.clear();
  bool graphics = v.attr.graphics();
  now_.push_back(std::uint8_t(graphics << 1 | v.attr.video_enabled()));
  // the blink phase counts only while something can blink: the cursor, or a character
  // whose attribute has the blink bit while blinking is on
  bool cursor = !v.crtc.cursor_disabled() && v.crtc.cursor_start() <= v.crtc.cursor_end();
  bool blinking = !graphics && !cursor && v.attr.blink_enabled() && blink_bit_anywhere(m.mem.linear(pc::Vga::kTextMemory));
  now_.push_back(std::uint8_t(!graphics && (cursor || blinking) ? !pc::Vga::blink_on(n) : 0));
  // registers changed during the frame: its lines differ from what the state at its
  // end would show, so the frame counts as changed
  if (v.changed_mid_frame()) now_.push_back(std::uint8_t(n));
  for (int i = 0; i < pc::VgaCrtc::kRegisters; ++i) now_.push_back(v.crtc.reg(i));
  for (int i = 0; i < pc::VgaAttr::kRegisters; ++i) now_.push_back(v.attr.reg(i));
  for (int i = 0; i < 256; ++i) {
    const pc::VgaDac::Entry& e = v.dac.rgb8(std::uint8_t(i));
    now_.insert(now_.end(), e.begin(), e.end());
  }
  pc::Vga::LineSources lines = v.line_sources();
  for (const pc::Vga::LineSource& l : lines) {
    now_.push_back(std::uint8_t(l.address));
    now_.push_back(std::uint8_t(l.address >> 8));
    now_.push_back(l.row_scan);
  }
  bool differs = now_ != last_;
  now_.swap(last_);
  // video memory and the font are compared where they are, and copied only when changed
  if (graphics) {
    differs |= refresh(memory_, m.mem.linear(pc::Vga::kGraphicsMemory), kGraphicsBytes);
  } else {
    differs |= refresh(memory_, m.mem.linear(pc::Vga::kTextMemory), kTextBytes);
    differs |= refresh(font_, v.font.data(), v.font.size());
  }
  return differs;
}

}  // namespace host

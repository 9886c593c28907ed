#include "host/picture_watch.h"

#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

namespace {
constexpr std::uint32_t kTextBytes = 0x8000, kGraphicsBytes = 0x10000;
}  // namespace

bool PictureWatch::changed(const pc::Machine& m, std::uint64_t n) {
  const pc::Vga& v = *m.vga;
  now_.clear();
  auto put = [&](const std::uint8_t* p, std::size_t count) { now_.insert(now_.end(), p, p + count); };
  bool graphics = v.attr.graphics();
  now_.push_back(std::uint8_t(graphics << 1 | v.attr.video_enabled()));
  // the blink phase counts only while something can blink: the cursor, or a character
  // whose attribute has the blink bit while blinking is on
  bool cursor = !v.crtc.cursor_disabled() && v.crtc.cursor_start() <= v.crtc.cursor_end();
  bool blinking = false;
  if (!graphics && !cursor && v.attr.blink_enabled()) {
    const std::uint8_t* text = m.mem.linear(pc::Vga::kTextMemory);
    for (std::uint32_t i = 1; i < kTextBytes && !blinking; i += 2) blinking = text[i] & 0x80;
  }
  now_.push_back(std::uint8_t(!graphics && (cursor || blinking) ? !pc::Vga::blink_on(n) : 0));
  // registers changed during the frame: its lines differ from what the state at its
  // end would show, so the frame counts as changed
  if (v.changed_mid_frame()) now_.push_back(std::uint8_t(n));
  for (int i = 0; i < pc::VgaCrtc::kRegisters; ++i) now_.push_back(v.crtc.reg(i));
  for (int i = 0; i < pc::VgaAttr::kRegisters; ++i) now_.push_back(v.attr.reg(i));
  for (int i = 0; i < 256; ++i) put(v.dac.rgb8(std::uint8_t(i)).data(), 3);
  pc::Vga::LineSources lines = v.line_sources();
  for (const pc::Vga::LineSource& l : lines) {
    now_.push_back(std::uint8_t(l.address));
    now_.push_back(std::uint8_t(l.address >> 8));
    now_.push_back(l.row_scan);
  }
  if (graphics) {
    put(m.mem.linear(pc::Vga::kGraphicsMemory), kGraphicsBytes);
  } else {
    put(m.mem.linear(pc::Vga::kTextMemory), kTextBytes);
    put(v.font.data(), v.font.size());
  }
  bool differs = now_ != last_;
  now_.swap(last_);
  return differs;
}

}  // namespace host

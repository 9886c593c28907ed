// The picture: the CRT controller's address and row scan counters walked over the
// 400 displayed lines, then text cells through the font and the attribute controller,
// or mode 13h pixels, to the DAC.
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {

namespace {
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCellWidth = 9;
constexpr int kTextWidth = kColumns * kCellWidth;
constexpr std::uint16_t kTextCellMask = 0x3FFF;
constexpr int kGraphicsWidth = 320, kGraphicsHeight = 200;

}  // namespace

Vga::LineRegisters Vga::line_registers(const Registers& current) const {
  LineRegisters regs;
  std::size_t span = 0;
  for (int y = 0; y < vga_beam::kDisplayLines; ++y) {
    while (span < spans_.size() && spans_[span].line <= y) ++span;
    regs[std::size_t(y)] = span < spans_.size() ? &spans_[span].before : &current;
  }
  return regs;
}

Vga::LineSources Vga::line_sources() const {
  Registers current{dac, crtc, attr};
  return line_sources(shown(), line_registers(current));
}

Vga::LineSources Vga::line_sources(const Latch& l, const LineRegisters& regs) const {
  LineSources lines{};
  int address = l.start_address;
  int row = l.preset_row_scan;
  for (int y = 0; y < vga_beam::kDisplayLines; ++y) {
    const VgaCrtc& c = regs[std::size_t(y)]->crtc;
    lines[std::size_t(y)] = {std::uint16_t(address), std::uint8_t(row)};
    if (y == c.line_compare()) {  // the lower window starts on the next line
      address = 0;
      row = 0;
    } else if (row == c.max_scan_line()) {
      row = 0;
      address += c.row_pitch();
    } else {
      row = (row + 1) & 0x1F;
    }
  }
  return lines;
}

void Vga::render_text(Frame& f, const Latch& l, const LineRegisters& regs) const {
  const std::uint8_t* cells = m_.mem.linear(kTextMemory);
  f.width = kTextWidth;
  f.height = vga_beam::kDisplayLines;
  f.rgb.assign(std::size_t(f.width * f.height * 3), 0);
  LineSources lines = line_sources(l, regs);
  // The text capture: each of the 25 rows as the beam shows it halfway down the row's
  // 16 lines, so that a split screen's lower window is seen where it is shown.
  constexpr int kRowLines = vga_beam::kDisplayLines / kRows;
  f.raw.resize(kColumns * kRows * 2);
  for (int r = 0; r < kRows; ++r) {
    std::uint16_t first = lines[std::size_t(r * kRowLines + kRowLines / 2)].address;
    for (int x = 0; x < kColumns; ++x) {
      std::size_t cell = (first + x) & kTextCellMask, i = std::size_t(r * kColumns + x);
      f.raw[i * 2] = cells[cell * 2];
      f.raw[i * 2 + 1] = cells[cell * 2 + 1];
    }
  }
  bool phase_on = blink_on(l.frame);
  std::array<const VgaDac::Entry*, 16> colour{};
  const Registers* set = nullptr;  // what `colour` was made from
  std::uint8_t* out = f.rgb.data();
  for (int y = 0; y < vga_beam::kDisplayLines; ++y) {
    const Registers& r = *regs[std::size_t(y)];
    const LineSource& src = lines[std::size_t(y)];
    if (!r.attr.video_enabled()) {  // the line stays black
      out += kTextWidth * 3;
      continue;
    }
    if (&r != set) {
      for (int c = 0; c < 16; ++c) colour[std::size_t(c)] = &r.dac.rgb8(r.attr.dac_index(c));
      set = &r;
    }
    bool blink = r.attr.blink_enabled();
    bool cursor_line = phase_on && !r.crtc.cursor_disabled() && r.crtc.cursor_start() <= r.crtc.cursor_end() &&
                       src.row_scan >= r.crtc.cursor_start() && src.row_scan <= r.crtc.cursor_end();
    std::uint16_t cursor_cell = r.crtc.cursor_location() & kTextCellMask;
    for (int x = 0; x < kColumns; ++x) {
      std::uint16_t cell = (src.address + x) & kTextCellMask;
      std::uint8_t ch = cells[cell * 2];
      std::uint8_t at = cells[cell * 2 + 1];
      int fg = at & 0x0F;
      int bg = blink ? (at >> 4) & 0x07 : at >> 4;
      unsigned bits = font[ch * std::size_t(kFontBytesPerGlyph) + src.row_scan];
      bits <<= 1;
      if (r.attr.line_graphics() && ch >= 0xC0 && ch <= 0xDF) bits |= (bits >> 1) & 1;
      if (blink && (at & 0x80) && !phase_on) bits = 0;
      if (cursor_line && cell == cursor_cell) bits = 0x1FF;
      for (int dot = 0; dot < kCellWidth; ++dot) {
        const VgaDac::Entry& rgb = *colour[std::size_t((bits >> (8 - dot)) & 1 ? fg : bg)];
        *out++ = rgb[0];
        *out++ = rgb[1];
        *out++ = rgb[2];
      }
    }
  }
}

void Vga::render_graphics(Frame& f, const Latch& l, const LineRegisters& regs) const {
  const std::uint8_t* pixels = m_.mem.linear(kGraphicsMemory);
  f.text_mode = false;
  f.width = kGraphicsWidth;
  f.height = kGraphicsHeight;
  f.raw.assign(pixels, pixels + kGraphicsWidth * kGraphicsHeight);
  for (int i = 0; i < 256; ++i) f.raw.insert(f.raw.end(), dac.entry(i).begin(), dac.entry(i).end());
  f.rgb.assign(std::size_t(f.width * f.height * 3), 0);
  LineSources lines = line_sources(l, regs);
  std::uint8_t* out = f.rgb.data();
  for (int y = 0; y < kGraphicsHeight; ++y) {
    // each pixel row is scanned twice; the picture keeps the first of its two lines
    const Registers& r = *regs[std::size_t(y) * 2];
    if (!r.attr.video_enabled()) {
      out += kGraphicsWidth * 3;
      continue;
    }
    std::uint16_t first = std::uint16_t(lines[std::size_t(y) * 2].address * 4);
    for (int x = 0; x < kGraphicsWidth; ++x) {
      const VgaDac::Entry& rgb = r.dac.rgb8(pixels[std::uint16_t(first + x)]);
      *out++ = rgb[0];
      *out++ = rgb[1];
      *out++ = rgb[2];
    }
  }
}

Frame Vga::render() const {
  Latch l = shown();
  Frame f;
  f.number = l.frame;
  f.time = in_callback_ ? frame_end(l.frame) : m_.now();
  // outside on_frame every line shows the registers as they are now
  Registers current{dac, crtc, attr};
  LineRegisters regs = in_callback_ ? line_registers(current) : LineRegisters{};
  if (!in_callback_) regs.fill(&current);
  if (attr.graphics())
    render_graphics(f, l, regs);
  else
    render_text(f, l, regs);
  return f;
}

}  // namespace pc

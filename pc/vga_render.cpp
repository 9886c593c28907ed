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
constexpr int kBlinkFrames = 16;  // characters and cursor toggle this often

bool blink_on(std::uint64_t frame) { return (frame - 1) / kBlinkFrames % 2 == 0; }
}  // namespace

Vga::LineSources Vga::line_sources(const Latch& l) const {
  LineSources lines{};
  int address = l.start_address;
  int row = l.preset_row_scan;
  int last_row = crtc.max_scan_line();
  int compare = crtc.line_compare();
  for (int y = 0; y < vga_beam::kDisplayLines; ++y) {
    lines[std::size_t(y)] = {std::uint16_t(address), std::uint8_t(row)};
    if (y == compare) {  // the lower window starts on the next line
      address = 0;
      row = 0;
    } else if (row == last_row) {
      row = 0;
      address += crtc.row_pitch();
    } else {
      row = (row + 1) & 0x1F;
    }
  }
  return lines;
}

void Vga::render_text(Frame& f, const Latch& l) const {
  const std::uint8_t* cells = m_.mem.linear(kTextMemory);
  f.width = kTextWidth;
  f.height = vga_beam::kDisplayLines;
  f.rgb.assign(std::size_t(f.width * f.height * 3), 0);
  f.raw.resize(kColumns * kRows * 2);
  for (int i = 0; i < kColumns * kRows; ++i) {
    std::size_t cell = (l.start_address + i) & kTextCellMask;
    f.raw[std::size_t(i) * 2] = cells[cell * 2];
    f.raw[std::size_t(i) * 2 + 1] = cells[cell * 2 + 1];
  }
  if (!attr.video_enabled()) return;

  std::array<const VgaDac::Entry*, 16> colour;
  for (int c = 0; c < 16; ++c) colour[std::size_t(c)] = &dac.rgb8(attr.dac_index(c));
  bool blink = attr.blink_enabled();
  bool phase_on = blink_on(l.frame);
  bool cursor_shown = phase_on && !crtc.cursor_disabled() && crtc.cursor_start() <= crtc.cursor_end();
  std::uint16_t cursor_cell = crtc.cursor_location() & kTextCellMask;

  LineSources lines = line_sources(l);
  std::uint8_t* out = f.rgb.data();
  for (const LineSource& src : lines) {
    bool cursor_line = cursor_shown && src.row_scan >= crtc.cursor_start() && src.row_scan <= crtc.cursor_end();
    for (int x = 0; x < kColumns; ++x) {
      std::uint16_t cell = (src.address + x) & kTextCellMask;
      std::uint8_t ch = cells[cell * 2];
      std::uint8_t at = cells[cell * 2 + 1];
      int fg = at & 0x0F;
      int bg = blink ? (at >> 4) & 0x07 : at >> 4;
      unsigned bits = font[ch * std::size_t(kFontBytesPerGlyph) + src.row_scan];
      bits <<= 1;
      if (attr.line_graphics() && ch >= 0xC0 && ch <= 0xDF) bits |= (bits >> 1) & 1;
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

void Vga::render_graphics(Frame& f, const Latch& l) const {
  const std::uint8_t* pixels = m_.mem.linear(kGraphicsMemory);
  f.text_mode = false;
  f.width = kGraphicsWidth;
  f.height = kGraphicsHeight;
  f.raw.assign(pixels, pixels + kGraphicsWidth * kGraphicsHeight);
  for (int i = 0; i < 256; ++i) f.raw.insert(f.raw.end(), dac.entry(i).begin(), dac.entry(i).end());
  f.rgb.assign(std::size_t(f.width * f.height * 3), 0);
  if (!attr.video_enabled()) return;
  LineSources lines = line_sources(l);
  std::uint8_t* out = f.rgb.data();
  for (int y = 0; y < kGraphicsHeight; ++y) {  // each pixel row is scanned twice
    std::uint16_t first = std::uint16_t(lines[std::size_t(y) * 2].address * 4);
    for (int x = 0; x < kGraphicsWidth; ++x) {
      const VgaDac::Entry& rgb = dac.rgb8(pixels[std::uint16_t(first + x)]);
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
  if (attr.graphics())
    render_graphics(f, l);
  else
    render_text(f, l);
  return f;
}

}  // namespace pc

// The picture: the CRT controller's address and row scan counters walked over the
// 400 displayed lines, then text cells through the font and the attribute controller,
// or mode 13h pixels, to the DAC.
#include <bit>
#include <cstring>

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

// The 8-bit colour of each of the DAC entries `index` picks, packed red, green, blue from
// the lowest byte up: a pixel is the first three bytes of a little-endian store.
template <std::size_t N, typename Index>
void pack_colours(std::array<std::uint32_t, N>& packed, const VgaDac& dac, Index index) {
  for (std::size_t i = 0; i < N; ++i) {
    const VgaDac::Entry& e = dac.rgb8(index(int(i)));
    packed[i] = std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[2]) << 16;
  }
}

// Stores a pixel's three bytes with one four-byte store; the fourth byte is the next
// pixel's, written over after, so the last pixel of a buffer takes the three bytes alone.
void put_pixel(std::uint8_t* out, std::uint32_t packed) { std::memcpy(out, &packed, 4); }
void put_last_pixel(std::uint8_t* out, std::uint32_t packed) { std::memcpy(out, &packed, 3); }
static_assert(std::endian::native == std::endian::little, "packed colours are stored little-endian");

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
  f.text_mode = true;
  f.width = kTextWidth;
  f.height = vga_beam::kDisplayLines;
  f.rgb.resize(std::size_t(f.width * f.height * 3));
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
  std::array<std::uint32_t, 16> colour{};
  const Registers* set = nullptr;  // what `colour` was made from
  std::uint8_t* out = f.rgb.data();
  constexpr std::size_t kLineBytes = kTextWidth * 3;
  for (int y = 0; y < vga_beam::kDisplayLines; ++y, out += kLineBytes) {
    const Registers& r = *regs[std::size_t(y)];
    const LineSource& src = lines[std::size_t(y)];
    if (!r.attr.video_enabled()) {  // the line stays black
      std::memset(out, 0, kLineBytes);
      continue;
    }
    if (&r != set) {
      pack_colours(colour, r.dac, [&](int c) { return r.attr.dac_index(c); });
      set = &r;
    }
    bool blink = r.attr.blink_enabled();
    bool line_graphics = r.attr.line_graphics();
    bool cursor_line = phase_on && !r.crtc.cursor_disabled() && r.crtc.cursor_start() <= r.crtc.cursor_end() &&
                       src.row_scan >= r.crtc.cursor_start() && src.row_scan <= r.crtc.cursor_end();
    std::uint16_t cursor_cell = r.crtc.cursor_location() & kTextCellMask;
    const std::uint8_t* glyph_rows = font.data() + src.row_scan;
    std::uint8_t* dots = out;
    for (int x = 0; x < kColumns; ++x, dots += kCellWidth * 3) {
      std::uint16_t cell = (src.address + x) & kTextCellMask;
      std::uint8_t ch = cells[cell * 2];
      std::uint8_t at = cells[cell * 2 + 1];
      std::uint32_t fg = colour[at & 0x0F];
      std::uint32_t bg = colour[blink ? (at >> 4) & 0x07 : at >> 4];
      unsigned bits = glyph_rows[ch * std::size_t(kFontBytesPerGlyph)];
      bits <<= 1;
      if (line_graphics && ch >= 0xC0 && ch <= 0xDF) bits |= (bits >> 1) & 1;
      if (blink && (at & 0x80) && !phase_on) bits = 0;
      if (cursor_line && cell == cursor_cell) bits = 0x1FF;
      // each dot the background, or (its bit set) the foreground
      std::uint32_t differ = fg ^ bg;
      auto dot = [&](int d) { return bg ^ (differ & (0u - ((bits >> (kCellWidth - 1 - d)) & 1u))); };
#pragma GCC unroll 8
      for (int d = 0; d < kCellWidth - 1; ++d) put_pixel(dots + d * 3, dot(d));
      if (x + 1 < kColumns || y + 1 < vga_beam::kDisplayLines) put_pixel(dots + (kCellWidth - 1) * 3, dot(kCellWidth - 1));
      else put_last_pixel(dots + (kCellWidth - 1) * 3, dot(kCellWidth - 1));
    }
  }
}

void Vga::render_graphics(Frame& f, const Latch& l, const LineRegisters& regs) const {
  const std::uint8_t* pixels = m_.mem.linear(kGraphicsMemory);
  f.text_mode = false;
  f.width = kGraphicsWidth;
  f.height = kGraphicsHeight;
  constexpr std::size_t kPixels = kGraphicsWidth * kGraphicsHeight;
  f.raw.resize(kPixels + 256 * 3);
  std::memcpy(f.raw.data(), pixels, kPixels);
  for (int i = 0; i < 256; ++i) std::memcpy(&f.raw[kPixels + std::size_t(i) * 3], dac.entry(i).data(), 3);
  f.rgb.resize(kPixels * 3);
  LineSources lines = line_sources(l, regs);
  std::array<std::uint32_t, 256> colour{};
  const Registers* set = nullptr;  // what `colour` was made from
  std::uint8_t* out = f.rgb.data();
  constexpr std::size_t kLineBytes = kGraphicsWidth * 3;
  for (int y = 0; y < kGraphicsHeight; ++y, out += kLineBytes) {
    // each pixel row is scanned twice; the picture keeps the first of its two lines
    const Registers& r = *regs[std::size_t(y) * 2];
    if (!r.attr.video_enabled()) {
      std::memset(out, 0, kLineBytes);
      continue;
    }
    if (&r != set) {
      pack_colours(colour, r.dac, [](int i) { return std::uint8_t(i); });
      set = &r;
    }
    std::uint16_t first = std::uint16_t(lines[std::size_t(y) * 2].address * 4);
    for (int x = 0; x + 1 < kGraphicsWidth; ++x) put_pixel(out + x * 3, colour[pixels[std::uint16_t(first + x)]]);
    put_last_pixel(out + (kGraphicsWidth - 1) * 3, colour[pixels[std::uint16_t(first + kGraphicsWidth - 1)]]);
  }
}

Frame Vga::render() const {
  Frame f;
  render(f);
  return f;
}

void Vga::render(Frame& f) const {
  Latch l = shown();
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
}

}  // namespace pc

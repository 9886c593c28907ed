/*
 * Serves INT 10h for 80x25 text and 320x200 in 256 colours, working on the adapter's registers,
 * its memory and the BIOS data area. A mode set loads registers and colours from a table and
 * resets the mode, page and cursor fields; the cursor, scroll and teletype services then take
 * their geometry from those fields, so a mode must be set before they are used. The ROM fonts must
 * be in memory before the first text mode set, which copies one of them into the character
 * generator.
 */
#include "pc/bios_video.h"

#include <algorithm>
#include <array>

#include "pc/bios_data.h"
#include "pc/machine.h"
#include "pc/vga.h"

// The arrays are declared without bounds, so each length comes as a symbol of its own.
extern const unsigned char font_8x8[], font_8x14[], font_8x16[];
extern const unsigned font_8x8_size, font_8x14_size, font_8x16_size;

namespace pc {

namespace {

constexpr std::uint16_t kBda = bda::kSeg;
using bda::kActivePage, bda::kCharHeight, bda::kColumns, bda::kCrtcPort, bda::kCursorPos, bda::kCursorShape,
    bda::kLastRow, bda::kMode, bda::kPageSize, bda::kPageStart;
constexpr std::uint16_t kTextSeg = 0xB800, kGraphicsSeg = 0xA000;

// What a mode set needs: the values for the BIOS data area, then one value for every CRTC and
// attribute register, indexed by register number.
struct ModeTable {
  std::uint8_t mode;
  std::uint8_t columns;
  std::uint16_t page_size;
  std::uint8_t char_height;
  std::array<std::uint8_t, VgaCrtc::kRegisters> crtc;
  std::array<std::uint8_t, VgaAttr::kRegisters> attr;
};

// A page takes 0x1000 bytes though 80 x 25 cells of two bytes fill only 4000. The first 16
// attribute values send the text colours to DAC entries, so colour 6 shows entry 0x14.
constexpr ModeTable kText80x25{
    0x03, 80, 0x1000, 16,
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00,
     0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
     0x0C, 0x00, 0x0F, 0x08, 0x00}};
constexpr ModeTable kGraphics320x200{
    0x13, 40, 0xFA00, 8,
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
     0x41, 0x00, 0x0F, 0x00, 0x00}};
constexpr int kRows = 25;

// The 64 colours of the EGA: bits 0-2 two-thirds blue, green, red, bits 3-5 one third.
VgaDac::Entry ega_colour(int i) {
  // Both bits together give 0x3F, the DAC's full level. Entry 0x14 has bits 2 and 4 set: red 0x2A,
  // green 0x15, blue 0, which is brown.
  auto level = [i](int strong, int weak) { return std::uint8_t(0x2A * (i >> strong & 1) + 0x15 * (i >> weak & 1)); };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// Mode 13h's 256 colours: the 16 text colours, 16 greys, then nine bands of 24 hues
// (three intensities by three saturations); the last eight are black.
VgaDac::Entry vga_colour(int i) {
  static constexpr std::uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                              0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  // One row per band, from the level of the weakest component to that of the strongest; a higher
  // first value means less saturation.
  static constexpr std::uint8_t kLevels[9][5] = {
      {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
      {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
      {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
  // blue, magenta, red, yellow, green, cyan, back to blue: which level each component takes
  static constexpr std::uint8_t kHues[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  if (i < 16) return ega_colour(kText80x25.attr[std::size_t(i)]);
  if (i < 32) return {kGreys[i - 16], kGreys[i - 16], kGreys[i - 16]};
  if (i >= 32 + 9 * 24) return {0, 0, 0};
  // Colour 60 is 28 past the greys: band 1, hue 4, so levels 4, 0, 4 give red 0x3F, green 0x1F,
  // blue 0x3F.
  const std::uint8_t* levels = kLevels[(i - 32) / 24];
  const std::uint8_t* hue = kHues[(i - 32) % 24];
  return {levels[hue[0]], levels[hue[1]], levels[hue[2]]};
}

// Vectors 0x43 and 0x1F hold the addresses of glyph tables, not of routines. The second points at
// character 128, 1024 bytes into the 8x8 font.
void put_rom_fonts(Machine& m) {
  m.mem.write(kRomFont8x16, font_8x16, font_8x16_size);
  m.mem.write(kRomFont8x14, font_8x14, font_8x14_size);
  m.mem.write(kRomFont8x8, font_8x8, font_8x8_size);
  m.set_vector(0x43, kRomFont8x8);
  m.set_vector(0x1F, {kRomFont8x8.seg, std::uint16_t(kRomFont8x8.off + 128 * 8)});
}

// The character generator gets the 8x16 font, one glyph every 32 bytes.
void load_text_font(Machine& m, Vga& v) {
  // A glyph fills only 16 of its 32 bytes; clearing first leaves no old rows in the rest.
  v.font.fill(0);
  for (int ch = 0; ch < 256; ++ch)
    m.mem.read({kRomFont8x16.seg, std::uint16_t(kRomFont8x16.off + ch * 16)},
               &v.font[std::size_t(ch * Vga::kFontBytesPerGlyph)], 16);
}

std::uint16_t cursor_pos(Machine& m, int page) { return m.mem.w(kBda, std::uint16_t(kCursorPos + page * 2)); }

// Every page keeps its own position, row in the high byte, but the hardware cursor moves only for
// the active page. The CRTC counts cells, not bytes, hence the halved page start: row 2, column 5
// of page 0 is cell 165 at 80 columns.
void set_cursor_pos(Machine& m, int page, int row, int col) {
  m.mem.set_w(kBda, std::uint16_t(kCursorPos + page * 2), std::uint16_t(row << 8 | col));
  if (page != m.mem.b(kBda, kActivePage)) return;
  int cell = m.mem.w(kBda, kPageStart) / 2 + row * m.mem.b(kBda, kColumns) + col;
  m.vga->crtc.set(0x0E, std::uint8_t(cell >> 8));
  m.vga->crtc.set(0x0F, std::uint8_t(cell));
}

void set_cursor_shape(Machine& m, std::uint16_t shape) {
  m.mem.set_w(kBda, kCursorShape, shape);
  // The start line keeps bit 5, which turns the cursor off on a VGA; the end line keeps only its
  // five line bits.
  m.vga->crtc.set(0x0A, std::uint8_t(shape >> 8 & 0x3F));
  m.vga->crtc.set(0x0B, std::uint8_t(shape & 0x1F));
}

void set_mode(Machine& m, std::uint8_t al) {
  Vga& v = *m.vga;
  // Bit 7 of AL asks to keep the display memory: 0x93 sets mode 0x13 without clearing it.
  std::uint8_t mode = al & 0x7F;
  const ModeTable* t = mode == kGraphics320x200.mode ? &kGraphics320x200 : mode == kText80x25.mode ? &kText80x25 : nullptr;
  if (!t) return;  // modes this adapter's BIOS does not offer
  // The tables end by writing 0x8E here, whose top bit locks those registers again, so each mode
  // set has to unlock them first.
  v.crtc.set(0x11, 0);  // unprotect registers 0-7
  for (int i = 0; i < VgaCrtc::kRegisters; ++i) v.crtc.set(i, t->crtc[std::size_t(i)]);
  for (int i = 0; i < VgaAttr::kRegisters; ++i) v.attr.set(i, t->attr[std::size_t(i)]);
  v.attr.set_video_enabled(true);
  v.dac.set_pel_mask(0xFF);
  for (int i = 0; i < 256; ++i)
    v.dac.set_entry(i, t == &kText80x25 ? (i < 64 ? ega_colour(i) : VgaDac::Entry{}) : vga_colour(i));
  if (t == &kText80x25) load_text_font(m, v);
  if (!(al & 0x80)) {
    // These 0x8000 bytes are all eight text pages, filled with grey spaces on black.
    if (t == &kText80x25)
      for (std::uint16_t off = 0; off < 0x8000; off += 2) m.mem.set_w(kTextSeg, off, 0x0720);
    else
      m.mem.fill({kGraphicsSeg, 0}, 0, 0x10000);
  }
  m.mem.b(kBda, kMode) = mode;
  m.mem.set_w(kBda, kColumns, t->columns);
  m.mem.set_w(kBda, kPageSize, t->page_size);
  m.mem.set_w(kBda, kPageStart, 0);
  for (int page = 0; page < 8; ++page) m.mem.set_w(kBda, std::uint16_t(kCursorPos + page * 2), 0);
  m.mem.b(kBda, kActivePage) = 0;
  m.mem.set_w(kBda, kCrtcPort, 0x3D4);
  m.mem.b(kBda, kLastRow) = kRows - 1;
  m.mem.set_w(kBda, kCharHeight, t->char_height);
  m.mem.set_w(kBda, kCursorShape, std::uint16_t(t->crtc[0x0A] << 8 | t->crtc[0x0B]));
  // A mode set also drops any glyph table a program had put here.
  m.set_vector(0x43, kRomFont8x8);
}

// Scrolls the window (top, left)-(bottom, right) of the text page up (or down) by
// `lines`, filling with blanks in `attr`; 0 lines, or more than the window, clears it.
void scroll(Machine& m, bool up, int lines, std::uint8_t attr, int top, int left, int bottom, int right) {
  int columns = m.mem.b(kBda, kColumns);
  // Only the far edges need clipping to the screen, as the callers pass no negative values; a
  // window left with no cells is ignored.
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, columns - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;
  std::uint16_t page = std::uint16_t(m.mem.b(kBda, kActivePage) * m.mem.w(kBda, kPageSize));
  auto cell = [&](int row, int col) { return std::uint16_t(page + (row * columns + col) * 2); };
  // Rows are filled starting at the edge the text moves towards, so each source row is read before
  // it is overwritten. Scrolling rows 0-24 up by one copies row 1 to row 0 first, and row 24,
  // whose source would be 25, turns blank.
  for (int i = 0; i < height; ++i) {
    int row = up ? top + i : bottom - i;
    int from = up ? row + lines : row - lines;
    for (int col = left; col <= right; ++col) {
      bool blank = up ? from > bottom : from < top;
      std::uint16_t w = blank ? std::uint16_t(attr << 8 | ' ') : m.mem.w(kTextSeg, cell(from, col));
      m.mem.set_w(kTextSeg, cell(row, col), w);
    }
  }
}

// Mode 13h text: glyphs from the graphics character table (INT 43h), 8x8 pixels a cell.
constexpr int kGraphicsWidth = 320;

// The table address is read anew for each glyph, so a program's own font takes effect at once. Bit
// 7 is the leftmost pixel, and clear bits paint colour 0 over what was there.
void draw_glyph(Machine& m, int row, int col, std::uint8_t ch, std::uint8_t colour) {
  FarPtr table = m.vector(0x43);
  for (int y = 0; y < 8; ++y) {
    std::uint8_t bits = m.mem.b(table.seg, std::uint16_t(table.off + ch * 8 + y));
    for (int x = 0; x < 8; ++x)
      m.mem.b(kGraphicsSeg, std::uint16_t((row * 8 + y) * kGraphicsWidth + col * 8 + x)) =
          bits & (0x80 >> x) ? colour : 0;
  }
}

void scroll_graphics_up(Machine& m) {
  constexpr std::uint16_t kCharRow = 8 * kGraphicsWidth;
  // Copying upwards in place works because the source stays 2560 bytes ahead of the target.
  for (std::uint16_t off = 0; off < (kRows - 1) * kCharRow; ++off)
    m.mem.b(kGraphicsSeg, off) = m.mem.b(kGraphicsSeg, std::uint16_t(off + kCharRow));
  m.mem.fill({kGraphicsSeg, std::uint16_t((kRows - 1) * kCharRow)}, 0, kCharRow);
}

// One character of output: in text mode it takes the cell's attribute, in mode 13h
// it is drawn in `colour`.
void teletype(Machine& m, std::uint8_t ch, std::uint8_t colour) {
  bool graphics = m.mem.b(kBda, kMode) == kGraphics320x200.mode;
  int page = m.mem.b(kBda, kActivePage);
  int columns = m.mem.b(kBda, kColumns);
  std::uint16_t pos = cursor_pos(m, page);
  int row = pos >> 8, col = pos & 0xFF;
  std::uint16_t base = std::uint16_t(page * m.mem.w(kBda, kPageSize));
  auto cell = [&](int r, int c) { return std::uint16_t(base + (r * columns + c) * 2); };
  switch (ch) {
    case 0x07: break;  // bell
    // Backspace stops at column 0 and erases nothing.
    case 0x08: col = std::max(col - 1, 0); break;
    case 0x0A: ++row; break;
    case 0x0D: col = 0; break;
    default:
      if (graphics)
        draw_glyph(m, row, col, ch, colour);
      else
        m.mem.b(kTextSeg, cell(row, col)) = ch;
      // A character in column 79 of 80 moves the cursor to the start of the next row at once,
      // which may scroll the screen.
      if (++col == columns) {
        col = 0;
        ++row;
      }
  }
  if (row == kRows) {  // in text mode the new bottom line keeps the attribute of the cell the cursor was on
    // The row is pulled back first so that cell() names the bottom line, whose attribute is read
    // before the scroll. After a wrap the column is already 0, so its first cell supplies it.
    row = kRows - 1;
    if (graphics)
      scroll_graphics_up(m);
    else
      scroll(m, true, 1, m.mem.b(kTextSeg, std::uint16_t(cell(row, col) + 1)), 0, 0, kRows - 1, columns - 1);
  }
  set_cursor_pos(m, page, row, col);
}

// BH chooses the table, and an unknown value leaves the registers alone. CX and DL describe the
// current mode whichever font was asked for: 16 and 24 in 80x25 text.
void font_information(Machine& m, Regs& r) {
  FarPtr p;
  switch (r.bh()) {
    case 0x00: p = m.vector(0x1F); break;
    case 0x01: p = m.vector(0x43); break;
    case 0x02: p = kRomFont8x14; break;
    case 0x03: p = kRomFont8x8; break;
    case 0x04: p = {kRomFont8x8.seg, std::uint16_t(kRomFont8x8.off + 128 * 8)}; break;
    case 0x06: p = kRomFont8x16; break;
    default: return;
  }
  r.es = p.seg;
  r.bp = p.off;
  r.cx = m.mem.w(kBda, kCharHeight);
  r.set_dl(m.mem.b(kBda, kLastRow));
}

// A function without a case returns with the caller's registers unchanged.
void int10(Machine& m, Regs& r) {
  m.vga->registers_change(m.now());
  switch (r.ah()) {
    case 0x00: set_mode(m, r.al()); break;
    case 0x01: set_cursor_shape(m, r.cx); break;
    // The mask keeps the page within the eight position words at 0x50-0x5F; page 8 would land on
    // the cursor shape at 0x60.
    case 0x02: set_cursor_pos(m, r.bh() & 7, r.dh(), r.dl()); break;
    case 0x03:
      r.cx = m.mem.w(kBda, kCursorShape);
      r.dx = cursor_pos(m, r.bh() & 7);
      break;
    case 0x06:
    case 0x07: scroll(m, r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl()); break;
    case 0x0E: teletype(m, r.al(), r.bl()); break;
    case 0x0F:
      r.set_al(m.mem.b(kBda, kMode));
      r.set_ah(m.mem.b(kBda, kColumns));
      r.set_bh(m.mem.b(kBda, kActivePage));
      break;
    case 0x11:
      if (r.al() == 0x30) font_information(m, r);
      break;
    case 0x1A:  // display combination: a VGA with colour display
      if (r.al() == 0x00) {
        // AL repeating the function number tells the caller that the call is supported.
        r.set_al(0x1A);
        r.bx = 0x0008;
      }
      break;
  }
}

}  // namespace

// The fonts go in first, since the closing mode set copies the 8x16 one from there.
void install_bios_video(Machine& m) {
  put_rom_fonts(m);
  m.set_vector(0x10, m.cpu.add_routine(0xC000, [&m](Regs& r) {
    m.wait(Machine::kBiosCallTime);
    int10(m, r);
  }));
  set_mode(m, 0x03);
}

}  // namespace pc

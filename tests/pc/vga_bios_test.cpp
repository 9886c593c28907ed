/*
 * Exercises the video BIOS by raising INT 10h on a Machine with a VGA installed and then looking
 * at what it left: device registers, the BIOS data area at segment 0x40, and text or pixel memory.
 * install_vga comes before the first int10 call on each machine. The last test covers the DOS
 * prompt drawn around a program: it switches from graphics back to text and later resumes below
 * the program's output.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/bios_video.h"
#include "pc/dos_prompt.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

// Registers not passed keep the defaults of Regs; the handler changes r in place, so the result
// holds what the BIOS returned.
Regs int10(Machine& m, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  m.interrupt(0x10, r);
  return r;
}

std::string row_text(Machine& m, int row) {
  std::string s;
  for (int col = 0; col < 80; ++col) s += char(m.mem.b(0xB800, std::uint16_t((row * 80 + col) * 2)));
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty
  // string.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

VgaDac::Entry dac(Vga& v, int i) { return v.dac.entry(i); }

TEST(VideoBios, ModeSetDefaults) {
  struct Case {
    std::uint8_t mode;
    std::uint8_t max_scan, cursor_start, cursor_end, underline, attr_mode;
    std::uint8_t columns, char_height;
    std::uint16_t page_size, shape;
    std::uint32_t memory;
    std::uint16_t cleared;  // word every cell or pixel pair becomes
  } cases[] = {
      {0x03, 0x4F, 0x0D, 0x0E, 0x1F, 0x0C, 80, 16, 0x1000, 0x0D0E, 0xB8000, 0x0720},
      {0x13, 0x41, 0x00, 0x00, 0x40, 0x41, 40, 8, 0xFA00, 0x0000, 0xA0000, 0x0000},
  };
  for (const Case& c : cases) {
    Machine m;
    Vga& v = install_vga(m);
    // Memory, start address, row scan and pel mask are spoiled first, so the mode set must restore
    // them rather than find them already right.
    for (std::uint32_t a = 0xA0000; a < 0xC0000; ++a) m.mem.at(a) = 0x5A;
    v.crtc.set(0x0C, 0x12);
    v.crtc.set(0x08, 0x07);
    v.dac.set_pel_mask(0x0F);
    int10(m, c.mode);
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(v.crtc.reg(0x09), c.max_scan);
    EXPECT_EQ(v.crtc.reg(0x0A), c.cursor_start);
    EXPECT_EQ(v.crtc.reg(0x0B), c.cursor_end);
    EXPECT_EQ(v.crtc.reg(0x14), c.underline);
    EXPECT_EQ(v.crtc.start_address(), 0);
    EXPECT_EQ(v.crtc.preset_row_scan(), 0);
    EXPECT_EQ(v.crtc.line_compare(), 0x3FF) << "no split";
    EXPECT_EQ(v.crtc.reg(0x11) & 0x80, 0x80) << "registers 0-7 protected";
    EXPECT_EQ(v.attr.reg(0x10), c.attr_mode);
    EXPECT_EQ(v.dac.pel_mask(), 0xFF);
    EXPECT_EQ(m.mem.b(0x40, 0x49), c.mode);
    EXPECT_EQ(m.mem.w(0x40, 0x4A), c.columns);
    EXPECT_EQ(m.mem.w(0x40, 0x4C), c.page_size);
    EXPECT_EQ(m.mem.w(0x40, 0x50), 0);
    EXPECT_EQ(m.mem.w(0x40, 0x60), c.shape);
    EXPECT_EQ(m.mem.b(0x40, 0x62), 0);
    EXPECT_EQ(m.mem.w(0x40, 0x63), 0x3D4);
    EXPECT_EQ(m.mem.b(0x40, 0x84), 24);
    EXPECT_EQ(m.mem.w(0x40, 0x85), c.char_height);
    int bad = 0;
    for (std::uint32_t a = c.memory; a < c.memory + (c.mode == 3 ? 0x8000 : 0x10000); a += 2)
      bad += (m.mem.at(a) | m.mem.at(a + 1) << 8) != c.cleared;
    EXPECT_EQ(bad, 0) << "words not cleared";
    // The first such set only finds the cleared value, which a clearing BIOS would leave too; the
    // 0x77 written next is what shows that memory is kept.
    int10(m, 0x80 | c.mode);
    EXPECT_EQ(m.mem.at(c.memory + 10), std::uint8_t(c.cleared)) << "bit 7 keeps memory";
    m.mem.at(c.memory + 10) = 0x77;
    int10(m, 0x80 | c.mode);
    EXPECT_EQ(m.mem.at(c.memory + 10), 0x77) << "bit 7 keeps memory";
  }
}

TEST(VideoBios, DefaultPalettes) {
  // In mode 3 the low three index bits add 0x2A to blue, green and red, and the next three add
  // 0x15: 0x14 is red plus weak green, {0x2A, 0x15, 0x00}. 0x40, the first entry past those six
  // bits, is black.
  struct Case {
    std::uint8_t mode;
    int index;
    VgaDac::Entry rgb;
  } cases[] = {
      {0x03, 0x00, {0x00, 0x00, 0x00}}, {0x03, 0x06, {0x2A, 0x2A, 0x00}}, {0x03, 0x14, {0x2A, 0x15, 0x00}},
      {0x03, 0x07, {0x2A, 0x2A, 0x2A}}, {0x03, 0x38, {0x15, 0x15, 0x15}}, {0x03, 0x3F, {0x3F, 0x3F, 0x3F}},
      {0x03, 0x2D, {0x3F, 0x00, 0x3F}}, {0x03, 0x40, {0x00, 0x00, 0x00}}, {0x13, 0x06, {0x2A, 0x15, 0x00}},
      {0x13, 0x08, {0x15, 0x15, 0x15}}, {0x13, 0x17, {0x18, 0x18, 0x18}}, {0x13, 0x1F, {0x3F, 0x3F, 0x3F}},
      {0x13, 0x20, {0x00, 0x00, 0x3F}}, {0x13, 0x37, {0x00, 0x10, 0x3F}}, {0x13, 0x38, {0x1F, 0x1F, 0x3F}},
      {0x13, 0x5B, {0x3F, 0x3A, 0x2D}}, {0x13, 0x7C, {0x00, 0x1C, 0x1C}}, {0x13, 0x9F, {0x1C, 0x14, 0x16}},
      {0x13, 0xC8, {0x08, 0x08, 0x10}}, {0x13, 0xF7, {0x0B, 0x0C, 0x10}}, {0x13, 0xF8, {0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    Machine m;
    Vga& v = install_vga(m);
    int10(m, c.mode);
    EXPECT_EQ(dac(v, c.index), c.rgb) << "mode " << int(c.mode) << " entry " << std::hex << c.index;
  }
}

TEST(VideoBios, CursorShapeAndPosition) {
  Machine m;
  Vga& v = install_vga(m);
  int10(m, 0x0100, 0, 0x0506);
  EXPECT_EQ(v.crtc.cursor_start(), 5);
  EXPECT_EQ(v.crtc.cursor_end(), 6);
  EXPECT_FALSE(v.crtc.cursor_disabled());
  // Bit 5 of CH turns the cursor off, and the query below must return it along with the scan
  // lines: 0x2607, not 0x0607.
  int10(m, 0x0100, 0, 0x2607);
  EXPECT_TRUE(v.crtc.cursor_disabled());
  int10(m, 0x0200, 0, 0, 0x0C22);  // row 12, column 34
  EXPECT_EQ(v.crtc.cursor_location(), 12 * 80 + 34);
  Regs r = int10(m, 0x0300);
  EXPECT_EQ(r.dx, 0x0C22);
  EXPECT_EQ(r.cx, 0x2607);
  r = int10(m, 0x0F00);
  EXPECT_EQ(r.ax, 0x5003);
  EXPECT_EQ(r.bh(), 0);
}

TEST(VideoBios, TeletypeAndScroll) {
  struct Case {
    const char* what;
    std::uint16_t start;  // row << 8 | column
    std::string text;
    std::uint16_t end;
    int row;
    const char* row_shows;
  } cases[] = {
      {"characters and CR LF", 0x0300, "AB\r\nC", 0x0401, 3, "AB"},
      {"BS stops at column 0, BEL shows nothing", 0x0000, "X\b\bY\a", 0x0001, 0, "Y"},
      {"wrap after column 80", 0x024F, "PQ", 0x0301, 3, "Q"},
      {"LF on row 25 scrolls", 0x1805, "Z\n", 0x1806, 23, "     Z"},
  };
  for (const Case& c : cases) {
    Machine m;
    install_vga(m);
    m.mem.b(0xB800, 24 * 160 + 1 + 6 * 2) = 0x1F;  // the cell the scroll takes its attribute from
    // In the last case Z lands in column 5 of row 24, the cursor moves to column 6, and the line
    // feed scrolls Z up to row 23 without changing the column, so the cursor ends at 0x1806.
    int10(m, 0x0200, 0, 0, c.start);
    for (char ch : c.text) int10(m, std::uint16_t(0x0E00 | std::uint8_t(ch)));
    EXPECT_EQ(m.mem.w(0x40, 0x50), c.end) << c.what;
    EXPECT_EQ(row_text(m, c.row), c.row_shows) << c.what;
  }
  Machine m;
  install_vga(m);
  m.mem.b(0xB800, 24 * 160 + 1 + 6 * 2) = 0x1F;
  int10(m, 0x0200, 0, 0, 0x1806);
  int10(m, 0x0E0A);
  EXPECT_EQ(m.mem.b(0xB800, 24 * 160 + 1), 0x1F) << "the new line keeps the attribute under the cursor";

  int10(m, 0x0200, 0, 0, 0x0000);
  for (char ch : std::string("TOP")) int10(m, std::uint16_t(0x0E00 | std::uint8_t(ch)));
  // The window from 0x0000 to 0x184F is the whole screen; the line that opens at the top is filled
  // with spaces in the attribute from BH, hence 0x4E20.
  int10(m, 0x0701, 0x4E00, 0x0000, 0x184F);  // down one line, yellow on red
  EXPECT_EQ(row_text(m, 1), "TOP");
  EXPECT_EQ(m.mem.w(0xB800, 0), 0x4E20);
  int10(m, 0x0600, 0x0700, 0x0000, 0x184F);  // clear
  EXPECT_EQ(row_text(m, 1), "");
}

TEST(VideoBios, TeletypeDrawsInMode13h) {
  Machine m;
  install_vga(m);
  int10(m, 0x0013);
  int10(m, 0x0200, 0, 0, 0x1801);  // bottom row, column 1
  int10(m, 0x0E41, 0x000E);        // 'A' in colour 14
  // Compares an 8 by 8 cell with the ROM glyph of 'A': bit 7 of a font byte is the leftmost pixel,
  // ink must be colour 14 and the rest 0. Text row 24, column 1 starts at pixel row 192, column 8.
  auto glyph_matches = [&](int top, int left) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool ink = m.mem.b(kRomFont8x8.seg, std::uint16_t(kRomFont8x8.off + 'A' * 8 + y)) & (0x80 >> x);
        if (m.mem.b(0xA000, std::uint16_t((top + y) * 320 + left + x)) != (ink ? 14 : 0)) return false;
      }
    return true;
  };
  EXPECT_TRUE(glyph_matches(192, 8));
  EXPECT_EQ(m.mem.w(0x40, 0x50), 0x1802);
  int10(m, 0x0E0A);
  EXPECT_TRUE(glyph_matches(184, 8)) << "a line feed on the last row scrolls the picture 8 rows up";
  EXPECT_EQ(m.mem.b(0xA000, 199 * 320 + 10), 0);
}

TEST(VideoBios, FontPointers) {
  struct Case {
    std::uint8_t bh;
    FarPtr table;
    int height;
  } cases[] = {{0x01, kRomFont8x8, 8}, {0x02, kRomFont8x14, 14}, {0x03, kRomFont8x8, 8}, {0x06, kRomFont8x16, 16}};
  for (std::uint8_t mode : {0x03, 0x13}) {
    Machine m;
    Vga& v = install_vga(m);
    int10(m, mode);
    for (const Case& c : cases) {
      // BH picks the table returned in ES:BP, while CX and DL describe the current screen
      // whichever table is asked for: in mode 3, BH 1 gives the 8x8 table and still 16 in CX.
      Regs r = int10(m, 0x1130, std::uint16_t(c.bh << 8));
      EXPECT_EQ((FarPtr{r.es, r.bp}), c.table) << "BH " << int(c.bh);
      EXPECT_EQ(r.cx, mode == 3 ? 16 : 8) << "bytes per character of the screen font";
      EXPECT_EQ(r.dl(), 24);
      // 'A' has a crossbar row full of ink on both sides of its middle
      int lit = 0;
      for (int row = 0; row < c.height; ++row) lit += m.mem.b(c.table.seg, std::uint16_t(c.table.off + 'A' * c.height + row)) != 0;
      EXPECT_GT(lit, c.height / 2) << "BH " << int(c.bh);
    }
    EXPECT_EQ(m.vector(0x43), kRomFont8x8);
    // Checked in text mode alone. Font memory gives each character 32 bytes while the ROM table
    // packs 16, so 'A' starts at 0x820 in one and 0x410 in the other.
    for (int i = 0; i < 16 && mode == 3; ++i)
      EXPECT_EQ(v.font[0x41 * 32 + std::size_t(i)], m.mem.b(kRomFont8x16.seg, std::uint16_t(kRomFont8x16.off + 0x41 * 16 + i)));
  }
}

TEST(DosPrompt, ShowsTheCommandLineAndComesBack) {
  Config cfg;
  cfg.program = "TEXTMENU";
  cfg.command_tail = " -gm";
  Machine m(cfg);
  Vga& v = install_vga(m);
  int10(m, 0x0013);
  show_dos_prompt(m);
  EXPECT_EQ(m.mem.b(0x40, 0x49), 0x03);
  EXPECT_EQ(row_text(m, 0), "C:\\>TEXTMENU -gm");
  EXPECT_EQ(m.mem.b(0xB800, 1), 0x07) << "light grey on black";
  EXPECT_EQ(v.crtc.cursor_location(), 80);
  for (char ch : std::string("bye")) int10(m, std::uint16_t(0x0E00 | std::uint8_t(ch)));
  return_to_prompt(m);
  EXPECT_EQ(row_text(m, 1), "bye");
  // The output left the cursor at row 1, column 3; the prompt goes on a fresh row and leaves the
  // cursor after its four characters.
  EXPECT_EQ(row_text(m, 2), "C:\\>");
  EXPECT_EQ(v.crtc.cursor_location(), 2 * 80 + 4);
}

}  // namespace
}  // namespace pc

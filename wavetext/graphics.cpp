/*
 * Draws lines and text into 320-wide frames of one byte a pixel, and sets the video mode, the
 * palette and the font through the BIOS and the VGA ports. The text routines all walk the font's
 * set dots through one shared helper and differ in where they put each dot. That helper reads
 * font_data and font_height, so select_rom_font or set_font has to run before text is drawn.
 */
#include "wavetext/graphics.h"

#include <cmath>
#include <cstring>

#include "pc/pc.h"
#include "pc/program.h"
#include "wavetext/ports.h"

pc::FarPtr font_data;
std::uint16_t font_height = 0;
// The last column is left out: a glyph's bit 0 never shows, the pen still moves 8.
const std::uint8_t glyph_masks[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x00};

namespace {

constexpr std::uint16_t kDacReadIndex = 0x3C7;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;

void video_mode(std::uint16_t ax) {
  pc::Regs r;
  r.ax = ax;
  pc::int86(0x10, r);
}

// Glyphs lie one after another, font_height bytes each, so row 3 of 'A' (65) in a 16-line font is
// 1043 bytes in.
std::uint8_t glyph_row(std::uint8_t ch, std::uint16_t row) {
  std::uint16_t off = std::uint16_t(font_data.off + ch * font_height + row);
  return pc::peekb(font_data.seg, off);
}

// Walks the string's set font dots in drawing order and hands each one's column
// index u (8 per character) and glyph row r to `dot`.
template <typename Dot>
void for_each_dot(const char* text, Dot dot) {
  for (int k = 0; text[k] != 0; ++k) {
    auto ch = static_cast<std::uint8_t>(text[k]);
    for (std::uint16_t r = 0; r < font_height; ++r) {
      std::uint8_t bits = glyph_row(ch, r);
      for (int c = 0; c < 8; ++c)
        if (bits & glyph_masks[c]) dot(std::int16_t(8 * k + c), std::int16_t(r));
    }
  }
}

}  // namespace

void set_mode13h() { video_mode(0x0013); }

void set_text_mode() { video_mode(0x0003); }

// The BIOS takes the font's number in BH and returns its address in ES:BP. Types 2, 3 and 6 set
// the height here; another type leaves the former height in place.
void select_rom_font(std::uint16_t type) {
  pc::Regs r;
  r.ax = 0x1130;
  r.bx = std::uint16_t(type << 8);
  pc::int86(0x10, r);
  font_data = pc::FarPtr{r.es, r.bp};
  if (type == 2) font_height = 14;
  if (type == 3) font_height = 8;
  if (type == 6) font_height = 16;
}

void set_font(std::uint16_t segment, std::uint16_t offset, std::uint16_t height) {
  font_data = pc::FarPtr{segment, offset};
  font_height = height;
}

std::uint16_t get_pixel(std::uint16_t x, std::uint16_t y, std::uint16_t frame) {
  // A negative coordinate arrives as a large unsigned one, -1 as 65535, so the upper limits catch
  // it too.
  if (x > 319 || y > 199) return 0;
  return frame_bytes(frame)[y * kFrameWidth + x];
}

// Returns as a retrace ends: a call made during one waits out the rest of it, any other waits for
// the next.
void wait_retrace() {
  while (!(pc::inportb(kInputStatus) & kVerticalRetrace)) {
  }
  while (pc::inportb(kInputStatus) & kVerticalRetrace) {
  }
}

// With a scan code, polls the keyboard port until that code shows; then, as with 0, takes a key
// from the BIOS, waiting if there is none.
void wait_key(std::uint16_t scan) {
  if (scan != 0)
    while (pc::inportb(kKeyboardData) != std::uint8_t(scan)) {
    }
  pc::Regs r;
  r.ax = 0x0000;
  pc::int86(0x16, r);
}

void set_dac(std::uint16_t index, std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
  pc::outportb(kDacWriteIndex, std::uint8_t(index));
  pc::outportb(kDacData, std::uint8_t(red));
  pc::outportb(kDacData, std::uint8_t(green));
  pc::outportb(kDacData, std::uint8_t(blue));
}

void get_dac(std::uint16_t index, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue) {
  pc::outportb(kDacReadIndex, std::uint8_t(index));
  *red = pc::inportb(kDacData);
  *green = pc::inportb(kDacData);
  *blue = pc::inportb(kDacData);
}

void black_dac(std::uint16_t first, std::uint16_t last) {
  std::uint16_t e = first;
  do set_dac(e, 0, 0, 0);
  while (e++ < last);
}

void clear_frame(std::uint16_t frame, std::uint16_t colour) {
  std::memset(frame_bytes(frame), std::uint8_t(colour), kFrameBytes);
}

void copy_frame(std::uint16_t source, std::uint16_t destination) {
  std::memmove(frame_bytes(destination), frame_bytes(source), kFrameBytes);
}

void blur_frame(std::uint16_t frame) {
  // In place: the left and upper neighbours already hold this pass's values. The left
  // one is the value just stored, kept at hand.
  std::uint8_t* p = frame_bytes(frame);
  // The pass starts at the first pixel of row 1, whose left neighbour is the last pixel of row 0;
  // the rows run on into each other this way throughout.
  unsigned left = p[kFrameWidth - 1];
  // The other three neighbours of a pixel are this pass's or not, whatever the left
  // one is, so four pixels' sums s0..s3 come first. Then, as ((l + s0) >> 2) + s1 >> 2
  // is l + s0 + 4 s1 >> 4 (and so on), each of the four is one add and one shift
  // from the left value before them, not a chain of four.
  constexpr unsigned kLast = 63360;
  unsigned o = kFrameWidth;
  for (; o + 3 <= kLast; o += 4) {
    unsigned s[4];
    for (unsigned k = 0; k < 4; ++k) s[k] = p[o + k + 1] + p[o + k - kFrameWidth] + p[o + k + kFrameWidth];
    // With left 10, s0 33 and s1 50 the chain gives 43 >> 2 = 10, then 60 >> 2 = 15; in one step
    // (10 + 33 + 200) >> 4 is 15 as well.
    const unsigned a1 = s[0] + 4 * s[1], a2 = a1 + 16 * s[2], a3 = a2 + 64 * s[3];
    p[o] = std::uint8_t((left + s[0]) >> 2);
    p[o + 1] = std::uint8_t((left + a1) >> 4);
    p[o + 2] = std::uint8_t((left + a2) >> 6);
    // Replaced last, as the three lines above still need the old left.
    left = (left + a3) >> 8;
    p[o + 3] = std::uint8_t(left);
  }
  for (; o <= kLast; ++o) {
    left = (left + p[o + 1] + p[o - kFrameWidth] + p[o + kFrameWidth]) >> 2;
    p[o] = std::uint8_t(left);
  }
}

namespace {
// draw_line's working values live here, as in the original: not re-entrant.
std::int16_t line_x, line_y, line_x2, line_y2, line_step_x, line_step_y, line_run, line_rise, line_error;
const pc::StartValues kStart{font_data,   font_height, line_x,   line_y,     line_x2,
                             line_y2,     line_step_x, line_step_y, line_run, line_rise, line_error};
}  // namespace

// Over all rows the error gains run times rise, and each step in x takes rise away, so x makes run
// steps and ends on x2. From (0,0) to (3,1) run is 4 and rise 2: row 0 gets x 0 and 1, row 1 gets
// 2 and 3.
void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t colour,
               std::uint16_t frame) {
  line_x2 = x2;
  line_y2 = y2;
  line_step_x = x1 < x2 ? 1 : -1;
  line_step_y = y1 < y2 ? 1 : -1;
  line_run = std::int16_t(std::abs(x2 - x1) + 1);
  line_rise = std::int16_t(std::abs(y2 - y1) + 1);
  line_error = 0;
  // One step short of x1, because the loop below moves x before it plots; the first row takes that
  // branch, as its error starts at run.
  line_x = std::int16_t(x1 - line_step_x);
  line_y = y1;
  for (;;) {
    line_error = std::int16_t(line_error + line_run);
    if (line_error <= 0) {
      put_pixel(std::uint16_t(line_x), std::uint16_t(line_y), colour, frame);
    } else {
      do {
        line_error = std::int16_t(line_error - line_rise);
        line_x = std::int16_t(line_x + line_step_x);
        put_pixel(std::uint16_t(line_x), std::uint16_t(line_y), colour, frame);
      } while (line_error > 0);
    }
    if (line_y == line_y2) return;
    line_y = std::int16_t(line_y + line_step_y);
  }
}

void draw_text(std::int16_t x, std::int16_t y, std::uint16_t colour, const char* text, std::uint16_t frame) {
  for_each_dot(text, [&](std::int16_t u, std::int16_t r) {
    put_pixel(std::uint16_t(x + u), std::uint16_t(y + r), colour, frame);
  });
}

// Puts one pixel a dot: a scale of 3 leaves two empty pixels between neighbouring dots, and a
// negative scale mirrors the text.
void draw_text_scaled(std::int16_t x, std::int16_t y, std::uint16_t colour, std::int16_t scale_x,
                      std::int16_t scale_y, const char* text, std::uint16_t frame) {
  for_each_dot(text, [&](std::int16_t u, std::int16_t r) {
    put_pixel(std::uint16_t(x + scale_x * u), std::uint16_t(y + scale_y * r), colour, frame);
  });
}

// Each dot becomes a filled block of scale_x by scale_y pixels; a scale of 0 or less draws
// nothing.
void draw_text_blocks(std::int16_t x, std::int16_t y, std::uint16_t colour, std::int16_t scale_x,
                      std::int16_t scale_y, const char* text, std::uint16_t frame) {
  for_each_dot(text, [&](std::int16_t u, std::int16_t r) {
    for (std::int16_t a = 0; a < scale_x; ++a)
      for (std::int16_t b = 0; b < scale_y; ++b)
        put_pixel(std::uint16_t(x + scale_x * u + a), std::uint16_t(y + scale_y * r + b), colour, frame);
  });
}

void draw_text_projected(std::int16_t x, std::int16_t y, std::int16_t z, std::uint16_t colour, std::int16_t scale_x,
                         std::int16_t scale_y, const char* text, std::uint16_t frame) {
  for_each_dot(text, [&](std::int16_t u, std::int16_t r) {
    for (std::int16_t a = 0; a < scale_x; ++a)
      for (std::int16_t b = 0; b < scale_y; ++b) {
        // project_point gets pointers to px and py and leaves the result there, so each pixel
        // starts from fresh copies.
        auto px = std::int16_t(x + scale_x * u + a);
        auto py = std::int16_t(y + scale_y * r + b);
        project_point(&px, &py, &z);
        // The colour 0 pixel goes first, then the coloured one two up and to the left, which
        // leaves a shadow at the lower right.
        put_pixel(std::uint16_t(px), std::uint16_t(py), 0, frame);
        put_pixel(std::uint16_t(px - 2), std::uint16_t(py - 2), colour, frame);
      }
  });
}

// wavetext's mode 13h library: video modes, clipped pixels, retrace wait, DAC access,
// whole-frame clear, copy and blur, lines, the perspective projection and four text
// renderers for a bitmap font eight columns wide. A frame is a segment: 320 x 200
// bytes from its offset 0, the screen being the frame at 0xA000.
#pragma once
#include <cmath>
#include <cstdint>

#include "pc/pc.h"
#include "pc/types.h"
#include "wavetext/extended_real.h"

constexpr std::uint16_t kScreen = 0xA000;
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr unsigned kFrameBytes = kFrameWidth * kFrameHeight;

extern pc::FarPtr font_data;
extern std::uint16_t font_height;
extern const std::uint8_t glyph_masks[8];
// the projection's centre on the screen and the eye's depth
inline constexpr std::int16_t center_x = 160, center_y = 100, eye_z = -200;

void set_mode13h();
void set_text_mode();
void select_rom_font(std::uint16_t type);
void set_font(std::uint16_t segment, std::uint16_t offset, std::uint16_t height);

// The 64000 bytes of the frame at `segment` as one run of memory (a frame never wraps
// its segment). Named so here, as the header is read where a global is named frame.
inline std::uint8_t* frame_bytes(std::uint16_t segment) { return pc::MK_FP(segment, 0); }

// Inline: the wave field alone puts some 34,000 points a frame.
inline void put_pixel(std::uint16_t x, std::uint16_t y, std::uint16_t colour, std::uint16_t segment) {
  if (x <= 319 && y <= 199) frame_bytes(segment)[y * kFrameWidth + x] = std::uint8_t(colour);
}
std::uint16_t get_pixel(std::uint16_t x, std::uint16_t y, std::uint16_t frame);

void wait_retrace();
void wait_key(std::uint16_t scan);

void set_dac(std::uint16_t index, std::uint16_t red, std::uint16_t green, std::uint16_t blue);
void get_dac(std::uint16_t index, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue);
void black_dac(std::uint16_t first, std::uint16_t last);

void clear_frame(std::uint16_t frame, std::uint16_t colour);
void copy_frame(std::uint16_t source, std::uint16_t destination);
void blur_frame(std::uint16_t frame);

void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t colour,
               std::uint16_t frame);

// The perspective factor of one depth. It is kept at the coprocessor's extended
// precision for x and stored as a float for y, as the coprocessor code did.
struct Projection {
  ExtendedReal x_factor;
  float y_factor;
};
inline Projection projection_at(std::int16_t z) {
  auto d = std::int16_t(eye_z - z);
  ExtendedReal factor = extended_quotient(eye_z, d);
  return {factor, extended_to_float(factor)};
}
// To nearest, halves to even, as the coprocessor rounds by default.
inline std::int16_t projected_x(const Projection& p, std::int16_t x) {
  return std::int16_t(extended_rounded_product(p.x_factor, x) + center_x);
}
// A float times a 16-bit value is exact in a double.
inline std::int16_t projected_y(const Projection& p, std::int16_t y) {
  return std::int16_t(std::lrint(static_cast<double>(p.y_factor) * y) + center_y);
}

// A run of calls shares one depth (a caption's every dot): the last depth's factor is
// kept rather than divided out again.
inline void project_point(std::int16_t* x, std::int16_t* y, const std::int16_t* z) {
  static std::int16_t last_z = eye_z;  // no depth is the eye's
  static Projection p;
  if (*z != last_z) p = projection_at(*z), last_z = *z;
  *x = projected_x(p, *x);
  *y = projected_y(p, *y);
}

void draw_text(std::int16_t x, std::int16_t y, std::uint16_t colour, const char* text, std::uint16_t frame);
void draw_text_scaled(std::int16_t x, std::int16_t y, std::uint16_t colour, std::int16_t scale_x,
                      std::int16_t scale_y, const char* text, std::uint16_t frame);
void draw_text_blocks(std::int16_t x, std::int16_t y, std::uint16_t colour, std::int16_t scale_x,
                      std::int16_t scale_y, const char* text, std::uint16_t frame);
void draw_text_projected(std::int16_t x, std::int16_t y, std::int16_t z, std::uint16_t colour, std::int16_t scale_x,
                         std::int16_t scale_y, const char* text, std::uint16_t frame);

#include "wavetext/wave_scene.h"

#include <cmath>
#include <cstring>

#include "pc/pc.h"
#include "wavetext/graphics.h"
#include "wavetext/ports.h"

const char* const captions[3] = {"P A L I M T E X", "P R E S E N T S", "9  F O R T  # 2"};
std::int16_t phase = 0;
std::int16_t depth = 0;
std::uint16_t caption_index = 0;
pc::FarPtr caption_font;

namespace {

constexpr std::uint8_t kEscMake = 0x01;
constexpr std::uint16_t kFloorColour = 33;
constexpr std::uint16_t kSheetColour = 92;
constexpr std::uint16_t kCaptionColour = 100;

void load_wave_palette() {
  for (std::uint16_t i = 1; i <= 63; ++i) set_dac(i, i / 2, i / 2, i);
  for (std::uint16_t i = 1; i <= 31; ++i) set_dac(i + 63, i + 32, i + 22, 63);
  for (std::uint16_t i = 1; i <= 31; ++i) set_dac(i + 93, 63, 59, 63);
  set_dac(kCaptionColour, 63, 63, 63);
}

// The 43 lines, each 400 points deep, once as the floor and once as the sheet.
void draw_wave_field(std::uint16_t frame) {
  auto s = std::int16_t(8 * phase);
  for (std::int16_t x = -640; x < 640; x = std::int16_t(x + 30)) {
    std::int16_t q = std::int16_t(x >> 4);
    for (std::int16_t i = 0; i <= 399; ++i) {
      double a = (i + s) / 50.0 + q;
      auto w = static_cast<std::int16_t>(x + 50 * std::sin(a));
      std::int16_t px = w, py = 100;
      project_point(&px, &py, &i);
      put_pixel(std::uint16_t(px), std::uint16_t(py), kFloorColour, frame);
      px = w;
      py = i;
      project_point(&px, &py, &i);
      put_pixel(std::uint16_t(px), std::uint16_t(py - 110), kSheetColour, frame);
    }
  }
}

void draw_caption(std::uint16_t frame) {
  const char* t = captions[caption_index];
  auto x = std::int16_t(-16 * std::int16_t(std::strlen(t)) - 2);
  draw_text_projected(x, 78, depth, kCaptionColour, 4, 3, t, frame);
}

}  // namespace

void wave_frame(std::uint16_t frame) {
  draw_wave_field(frame);
  ++phase;
  for (std::int16_t y : {0, 199, 198, 130}) draw_line(0, y, 319, y, 0, frame);
  blur_frame(frame);
  draw_caption(frame);
  wait_retrace();
  copy_frame(frame, kScreen);
  depth = std::int16_t(depth - 20);
  if (depth < -100) {
    depth = 600;
    caption_index = caption_index == 2 ? 0 : caption_index + 1;
  }
}

void run_wave_scene(std::uint16_t frame) {
  set_mode13h();
  load_wave_palette();
  set_font(caption_font.seg, caption_font.off, 16);
  depth = 600;
  caption_index = 0;
  clear_frame(frame, 0);
  while (pc::inportb(kKeyboardData) != kEscMake) wave_frame(frame);
}

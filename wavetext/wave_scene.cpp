#include "wavetext/wave_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "pc/pc.h"
#include "pc/program.h"
#include "wavetext/graphics.h"
#include "wavetext/ports.h"

const char* const captions[3] = {"P A L I M T E X", "P R E S E N T S", "9  F O R T  # 2"};
std::int16_t phase = 0;
std::int16_t depth = 0;
std::uint16_t caption_index = 0;
pc::FarPtr caption_font;
const pc::StartValues kStart{phase, depth, caption_index, caption_font};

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

constexpr int kLines = 43;     // x = -640, -610, ..., 620
constexpr int kDepths = 400;   // i = 0 ... 399
constexpr int kRing = 512;     // more than a frame's depths plus one frame's step

// Each frame the wave moves on by 8 depth steps, so all but 8 of a frame's 400 sine
// arguments (i + s) were the last frame's too: the swung x of every line for one
// argument is kept in a ring and worked out only when the argument is new.
struct SwingRing {
  int argument[kRing];
  std::int16_t swung[kRing][kLines];
  SwingRing() { std::fill(std::begin(argument), std::end(argument), kNoArgument); }
  static constexpr int kNoArgument = -1 << 30;

  const std::int16_t* at(int n) {
    int slot = n & (kRing - 1);
    if (argument[slot] != n) {
      argument[slot] = n;
      for (int l = 0; l < kLines; ++l) {
        auto x = std::int16_t(-640 + 30 * l);
        std::int16_t q = std::int16_t(x >> 4);
        double a = n / 50.0 + q;
        swung[slot][l] = static_cast<std::int16_t>(x + 50 * std::sin(a));
      }
    }
    return swung[slot];
  }
};

// The projection of each depth does not change from frame to frame; floor and sheet
// points of one depth share their projected x.
struct DepthRow {
  Projection projection;
  std::int16_t floor_y, sheet_y;
};

const DepthRow* depth_rows() {
  static const auto rows = [] {
    std::array<DepthRow, kDepths> r{};
    for (std::int16_t i = 0; i < kDepths; ++i) {
      Projection p = projection_at(i);
      r[std::size_t(i)] = {p, projected_y(p, 100), std::int16_t(projected_y(p, i) - 110)};
    }
    return r;
  }();
  return rows.data();
}

}  // namespace

// The 43 lines, each 400 points deep, once as the floor and once as the sheet.
void draw_wave_field(std::uint16_t frame) {
  static SwingRing ring;
  const DepthRow* rows = depth_rows();
  auto s = std::int16_t(8 * phase);
  const std::int16_t* swung[kDepths];  // the frame's 400 arguments fit the ring together
  for (std::int16_t i = 0; i < kDepths; ++i) swung[i] = ring.at(i + s);
  for (int l = 0; l < kLines; ++l) {
    for (std::int16_t i = 0; i < kDepths; ++i) {
      std::int16_t w = swung[i][l];
      const DepthRow& row = rows[i];
      std::int16_t px = projected_x(row.projection, w);
      put_pixel(std::uint16_t(px), std::uint16_t(row.floor_y), kFloorColour, frame);
      put_pixel(std::uint16_t(px), std::uint16_t(row.sheet_y), kSheetColour, frame);
    }
  }
}

namespace {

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

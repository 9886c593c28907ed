// The wave field and blur of one frame worked out plainly, point by point, as the
// scene is described: every sine, every projection from its division. The scene test
// checks the program against it frame by frame; the wave benchmark times it beside
// the program's own frame.
#pragma once
#include <cmath>
#include <cstdint>

namespace wave_model {

inline void plot(std::uint8_t* frame, int x, int y, std::uint8_t colour) {
  if (x >= 0 && x < 320 && y >= 0 && y < 200) frame[y * 320 + x] = colour;
}

// The floor and sheet points for the phase the frame starts with.
inline void draw_field(std::uint8_t* frame, std::int16_t phase) {
  auto s = std::int16_t(8 * phase);
  for (int x = -640; x < 640; x += 30) {
    int q = x >> 4;
    for (int i = 0; i < 400; ++i) {
      auto w = static_cast<int>(x + 50 * std::sin((i + s) / 50.0 + q));
      long double factor = -200.0L / (-200 - i);
      auto stored = static_cast<long double>(static_cast<float>(factor));
      int px = int(std::lrint(factor * w)) + 160;
      plot(frame, px, int(std::lrint(stored * 100)) + 100, 33);
      plot(frame, px, int(std::lrint(stored * i)) + 100 - 110, 92);
    }
  }
}

// Each byte between the first and last row becomes the mean of its four neighbours,
// in place from the top left.
inline void blur(std::uint8_t* frame) {
  for (int o = 320; o <= 63360; ++o)
    frame[o] = std::uint8_t((frame[o - 1] + frame[o + 1] + frame[o - 320] + frame[o + 320]) >> 2);
}

}  // namespace wave_model

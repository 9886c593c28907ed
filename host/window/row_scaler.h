// The window's drawing without a GPU: SharpScaler's taps (the one sharp-scaling rule,
// shared with the video files) applied to the frame's packed RGB, only to the rows that
// changed, straight into the window's surface in its pixel layout. A source row is
// turned into 32-bit pixels and scaled across once, into a row kept while the device
// rows it shows in are drawn.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/core/sharp_scale.h"

namespace host {

// Where red, green and blue go in a 32-bit pixel: shifts of 0, 8 and 16 in some order
// (the top byte stays 0). The default is 0x00RRGGBB.
struct PixelLayout {
  int r = 16, g = 8, b = 0;
};
// `n` packed RGB pixels as 32-bit ones.
void to_pixels(const std::uint8_t* rgb, std::size_t n, PixelLayout layout, std::uint32_t* out);

class RowScaler {
 public:
  void configure(int src_w, int src_h, int out_w, int out_h, PixelLayout layout = {});
  // Scales source rows [y0, y1) (the rows that changed; `rgb` is the whole picture,
  // packed, src_w pixels a row) into `out` (out_pitch pixels a row). Returns the device
  // rows that changed, [first, last).
  std::pair<int, int> draw(const std::uint8_t* rgb, int y0, int y1, std::uint32_t* out, std::size_t out_pitch);

  // Eight device columns from `column` on whose two source pixels lie among eight side
  // by side, from `base`: which of them, and the second's weight / 256 for each byte of
  // the column's pixel.
  struct Block {
    int column, base;
    std::uint32_t first[8], second[8];
    std::uint16_t weight[32];
  };

 private:
  // Source row `r` in 32-bit pixels, scaled across.
  const std::uint32_t* across(const std::uint8_t* rgb, int r);

  int src_w_ = 0, src_h_ = 0, out_w_ = 0, out_h_ = 0;
  PixelLayout layout_;
  std::vector<SharpScaler::Tap> y_, x_;
  bool copies_ = false;  // the picture is as wide as the area
  std::vector<Block> blocks_;
  std::vector<int> lone_;  // the device columns no block holds, done one by one
  std::vector<std::uint32_t> row_;  // a source row in 32-bit pixels
  // the last two source rows scaled across, and which rows they are (-1: none)
  std::vector<std::uint32_t> kept_[2];
  int kept_row_[2] = {-1, -1};
  std::vector<std::uint32_t> mixed_;  // a device row that blends two, before it is stored
};

}  // namespace host

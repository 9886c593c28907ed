// The window's drawing without a GPU: SharpScaler's taps (the one sharp-scaling rule,
// shared with the video files) applied to 0x00RRGGBB pixels, only to the rows that
// changed, straight into the window's surface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/core/sharp_scale.h"

namespace host {

class RowScaler {
 public:
  void configure(int src_w, int src_h, int out_w, int out_h);
  // Scales source rows [y0, y1) (the rows that changed; `src` is the whole picture,
  // src_w pixels a row) into `out` (out_pitch pixels a row). Returns the device rows
  // that changed, [first, last). After configure(), the first draw takes every row.
  std::pair<int, int> draw(const std::uint32_t* src, int y0, int y1, std::uint32_t* out, std::size_t out_pitch);

 private:
  int src_w_ = 0, src_h_ = 0, out_w_ = 0, out_h_ = 0;
  std::vector<SharpScaler::Tap> y_;
  // across: each device column's two source pixels, and the second's weight / 256 for
  // each byte of the column's pixel
  std::vector<int> from_, to_;
  std::vector<std::uint16_t> weights_;
  bool seams_ = false;  // some columns blend two pixels
  std::vector<std::uint32_t> from_pixels_, to_pixels_;  // one row's pixels for the columns
  std::vector<std::uint32_t> rows_;  // each source row scaled across, out_w_ pixels
};

}  // namespace host

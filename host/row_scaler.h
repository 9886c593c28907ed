// The window's drawing without a GPU: SharpScaler's taps (the one sharp-scaling rule,
// shared with the video files) applied to 0x00RRGGBB pixels, only to the rows that
// changed, straight into the window's surface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/sharp_scale.h"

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
  std::vector<SharpScaler::Tap> x_, y_;
  // A device column that blends two source pixels.
  struct Seam {
    int x, a, b;
  };
  std::vector<Seam> edges_;
  std::vector<std::uint16_t> seam_weights_;  // b's weight / 256, for each byte of each seam
  std::vector<std::uint32_t> seam_a_, seam_b_;  // one row's seam pixels
  std::vector<int> from_;            // each device column's (first) source pixel
  std::vector<std::uint32_t> rows_;  // each source row scaled across, out_w_ pixels
};

}  // namespace host

/*
 * Scales a picture of 32-bit pixels in two passes, across and then down, rewriting only the output
 * rows that depend on the given source rows. configure comes first and gets the taps of both axes:
 * two source positions and the weight of the second in 256ths. draw stretches the given rows into
 * rows_, which keeps the others from earlier calls, then copies or blends them into the output.
 */
#include "host/row_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// `a` and `b` mixed, `wb` / 256 of `b`, each of the three bytes apart.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t wb) {
  // The weights sum to 256, so a byte's product plus the rounding half stays below 65536 and
  // cannot carry into the next byte of the mask. Mixing 0 and 255 with wb = 64 gives (16320 + 128)
  // >> 8 = 64. The top byte comes out 0.
  std::uint32_t wa = 256 - wb;
  std::uint32_t rb = ((a & 0xFF00FF) * wa + (b & 0xFF00FF) * wb + 0x800080) >> 8 & 0xFF00FF;
  std::uint32_t g = ((a & 0x00FF00) * wa + (b & 0x00FF00) * wb + 0x008000) >> 8 & 0x00FF00;
  return rb | g;
}

void blend_rows(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b, std::uint32_t* __restrict d,
                int n, std::uint32_t wb) {
  for (int x = 0; x < n; ++x) d[x] = blend(a[x], b[x], wb);
}

}  // namespace

void RowScaler::configure(int src_w, int src_h, int out_w, int out_h) {
  if (src_w == src_w_ && src_h == src_h_ && out_w == out_w_ && out_h == out_h_) return;
  src_w_ = src_w, src_h_ = src_h, out_w_ = out_w, out_h_ = out_h;
  x_ = SharpScaler::taps(src_w, out_w);
  y_ = SharpScaler::taps(src_h, out_h);
  edges_.clear();
  bool copies = src_w == out_w;
  for (int x = 0; x < out_w; ++x) {
    if (x_[std::size_t(x)].w != 0) edges_.push_back(x);
    copies &= x_[std::size_t(x)].a == x;
  }
  // Left empty when each column maps to itself; draw takes that as the sign to read the source
  // directly.
  rows_.assign(copies && edges_.empty() ? 0 : std::size_t(src_h) * std::size_t(out_w), 0);
}

// Redraws what source rows y0 up to but not including y1 affect, and returns the span of output
// rows written, its end excluded. A blend may need a row outside that range, so the whole picture
// has to be drawn once after configure has changed the sizes.
std::pair<int, int> RowScaler::draw(const std::uint32_t* src, int y0, int y1, std::uint32_t* out,
                                    std::size_t out_pitch) {
  y0 = std::max(y0, 0), y1 = std::min(y1, src_h_);
  if (y0 >= y1) return {0, 0};
  const bool copies = rows_.empty();  // across, the picture is as wide as the area
  if (!copies) {
    for (int r = y0; r < y1; ++r) {
      const std::uint32_t* s = src + std::size_t(r) * std::size_t(src_w_);
      std::uint32_t* d = &rows_[std::size_t(r) * std::size_t(out_w_)];
      for (int x = 0; x < out_w_; ++x) d[x] = s[x_[std::size_t(x)].a];
      for (int x : edges_) {
        const SharpScaler::Tap& t = x_[std::size_t(x)];
        d[x] = blend(s[t.a], s[t.b], std::uint32_t(t.w));
      }
    }
  }
  auto row = [&](int i) {
    return copies ? src + std::size_t(i) * std::size_t(src_w_) : &rows_[std::size_t(i) * std::size_t(out_w_)];
  };
  int first = out_h_, last = 0;
  for (int y = 0; y < out_h_; ++y) {
    const SharpScaler::Tap& t = y_[std::size_t(y)];
    // With w at 0 the second row is not read, so a change in it does not matter.
    bool touched = (t.a >= y0 && t.a < y1) || (t.w != 0 && t.b >= y0 && t.b < y1);
    if (!touched) continue;
    first = std::min(first, y), last = y + 1;
    std::uint32_t* d = out + std::size_t(y) * out_pitch;
    if (t.w == 0) std::memcpy(d, row(t.a), std::size_t(out_w_) * sizeof(std::uint32_t));
    else blend_rows(row(t.a), row(t.b), d, out_w_, std::uint32_t(t.w));
  }
  return {first, last};
}

}  // namespace host

#include "host/window/row_scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// `a` and `b` mixed, `wb` / 256 of `b`, each byte apart and rounded: in 16-bit lanes,
// which the compiler does many at once (a byte's sum stays under 65536). The pixels' top
// bytes are 0 and stay 0.
std::uint8_t blend(std::uint8_t a, std::uint8_t b, std::uint16_t wb) {
  return std::uint8_t(std::uint16_t(a * std::uint16_t(256 - wb) + b * wb + 128) >> 8);
}

// The blends run on AVX2 where the processor has it (twice the lanes), else SSE2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ROW_SCALER_LANES __attribute__((target_clones("avx2", "default")))
#else
#define ROW_SCALER_LANES
#endif

ROW_SCALER_LANES void blend_rows(const std::uint32_t* a32, const std::uint32_t* b32, std::uint32_t* d32, int n, std::uint32_t wb) {
  const auto* __restrict a = reinterpret_cast<const std::uint8_t*>(a32);
  const auto* __restrict b = reinterpret_cast<const std::uint8_t*>(b32);
  auto* __restrict d = reinterpret_cast<std::uint8_t*>(d32);
  for (std::size_t i = 0, bytes = std::size_t(n) * 4; i < bytes; ++i) d[i] = blend(a[i], b[i], std::uint16_t(wb));
}

// Each pixel of `a` and `b` mixed with its own weight, `wb` given for each byte.
ROW_SCALER_LANES void blend_pixels(const std::uint32_t* a32, const std::uint32_t* b32, const std::uint16_t* __restrict wb,
                  std::uint32_t* d32, std::size_t n) {
  const auto* __restrict a = reinterpret_cast<const std::uint8_t*>(a32);
  const auto* __restrict b = reinterpret_cast<const std::uint8_t*>(b32);
  auto* __restrict d = reinterpret_cast<std::uint8_t*>(d32);
  for (std::size_t i = 0; i < 4 * n; ++i) d[i] = blend(a[i], b[i], wb[i]);
}

}  // namespace

void RowScaler::configure(int src_w, int src_h, int out_w, int out_h) {
  if (src_w == src_w_ && src_h == src_h_ && out_w == out_w_ && out_h == out_h_) return;
  src_w_ = src_w, src_h_ = src_h, out_w_ = out_w, out_h_ = out_h;
  y_ = SharpScaler::taps(src_h, out_h);
  from_.assign(std::size_t(out_w), 0);
  to_.assign(std::size_t(out_w), 0);
  weights_.clear();
  bool copies = src_w == out_w;
  seams_ = false;
  for (int x = 0; const SharpScaler::Tap& t : SharpScaler::taps(src_w, out_w)) {
    from_[std::size_t(x)] = t.a;
    to_[std::size_t(x)] = t.b;
    weights_.insert(weights_.end(), 4, std::uint16_t(t.w));
    seams_ |= t.w != 0;
    copies &= t.a == x++;
  }
  from_pixels_.assign(std::size_t(out_w), 0);
  to_pixels_.assign(std::size_t(out_w), 0);
  rows_.assign(copies && !seams_ ? 0 : std::size_t(src_h) * std::size_t(out_w), 0);
}

std::pair<int, int> RowScaler::draw(const std::uint32_t* src, int y0, int y1, std::uint32_t* out,
                                    std::size_t out_pitch) {
  y0 = std::max(y0, 0), y1 = std::min(y1, src_h_);
  if (y0 >= y1) return {0, 0};
  const bool copies = rows_.empty();  // across, the picture is as wide as the area
  if (!copies) {
    const int* __restrict from = from_.data();
    const int* __restrict to = to_.data();
    std::uint32_t* __restrict a = from_pixels_.data();
    std::uint32_t* __restrict b = to_pixels_.data();
    for (int r = y0; r < y1; ++r) {
      const std::uint32_t* s = src + std::size_t(r) * std::size_t(src_w_);
      std::uint32_t* d = &rows_[std::size_t(r) * std::size_t(out_w_)];
      if (!seams_) {
        for (int x = 0, n = out_w_; x < n; ++x) d[x] = s[from[x]];
        continue;
      }
      // each column's two pixels side by side, then all mixed at once (a whole step's
      // pixel has weight 0)
      for (int x = 0, n = out_w_; x < n; ++x) a[x] = s[from[x]], b[x] = s[to[x]];
      blend_pixels(a, b, weights_.data(), d, std::size_t(out_w_));
    }
  }
  auto row = [&](int i) {
    return copies ? src + std::size_t(i) * std::size_t(src_w_) : &rows_[std::size_t(i) * std::size_t(out_w_)];
  };
  int first = out_h_, last = 0;
  for (int y = 0; y < out_h_; ++y) {
    const SharpScaler::Tap& t = y_[std::size_t(y)];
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

#include "host/core/sharp_scale.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {
std::uint8_t blend(std::uint8_t a, std::uint8_t b, int w) { return std::uint8_t((a * (256 - w) + b * w + 128) >> 8); }
}  // namespace

Fit fit_4_3(int width, int height) {
  int w = std::min(width, height * 4 / 3), h = std::min(height, width * 3 / 4);
  return {(width - w) / 2, (height - h) / 2, w, h};
}

std::vector<SharpScaler::Tap> SharpScaler::taps(int src, int dst) {
  // The picture repeated k times per pixel (the factor rounded up) is `big` pixels long,
  // at least `dst`; output pixel x samples it linearly at (x + 1/2) * big / dst - 1/2,
  // in whole numbers times 2 * dst. Samples lie at least a pixel apart there, so at most
  // one of them falls between two repeats of different pixels: one blend per seam.
  std::int64_t k = repeats(src, dst), big = src * k, den = 2 * std::int64_t(dst);
  std::vector<Tap> t(static_cast<std::size_t>(dst));
  for (int x = 0; x < dst; ++x) {
    std::int64_t u = std::max<std::int64_t>(0, (2 * x + 1) * big - dst);
    std::int64_t i = u / den, frac = u % den;
    int a = int(i / k), b = int(std::min(i + 1, big - 1) / k);
    int w = int((frac * 256 + den / 2) / den);
    if (a == b || w == 0) b = a, w = 0;
    if (w == 256) a = b, w = 0;
    t[std::size_t(x)] = {a, b, w};
  }
  return t;
}

SharpScaler::SharpScaler(int src_w, int src_h, int dst_w, int dst_h)
    : src_w_(src_w),
      src_h_(src_h),
      dst_w_(dst_w),
      dst_h_(dst_h),
      across_(taps(src_w, dst_w)),
      down_(taps(src_h, dst_h)),
      rows_(std::size_t(src_h) * std::size_t(dst_w) * 3) {}

void SharpScaler::scale(const std::uint8_t* src, std::uint8_t* dst, int dst_stride) {
  // Across first, rounding to bytes (only a corner pixel is rounded twice), then down:
  // a row that blends nothing is a copy.
  const std::size_t row = std::size_t(dst_w_) * 3;
  for (int y = 0; y < src_h_; ++y) {
    const std::uint8_t* in = src + std::size_t(y) * std::size_t(src_w_) * 3;
    std::uint8_t* out = &rows_[std::size_t(y) * row];
    for (const Tap& t : across_) {
      const std::uint8_t* a = in + t.a * 3;
      if (t.w == 0) {
        out[0] = a[0], out[1] = a[1], out[2] = a[2];
      } else {
        const std::uint8_t* b = in + t.b * 3;
        for (int c = 0; c < 3; ++c) out[c] = blend(a[c], b[c], t.w);
      }
      out += 3;
    }
  }
  for (int y = 0; y < dst_h_; ++y) {
    const Tap& t = down_[std::size_t(y)];
    const std::uint8_t* a = &rows_[std::size_t(t.a) * row];
    std::uint8_t* out = dst + std::size_t(y) * std::size_t(dst_stride);
    if (t.w == 0) {
      std::memcpy(out, a, row);
      continue;
    }
    const std::uint8_t* b = &rows_[std::size_t(t.b) * row];
    for (std::size_t i = 0; i < row; ++i) out[i] = blend(a[i], b[i], t.w);
  }
}

}  // namespace host

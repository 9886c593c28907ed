#include "host/window/row_scaler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

// The blends run on AVX2 where the processor has it (twice the lanes), else SSE2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ROW_SCALER_LANES __attribute__((target_clones("avx2", "default")))
#else
#define ROW_SCALER_LANES
#endif

// Eight pixels, their 32 bytes, and the bytes widened to 16 bits, where a mix of two
// (a * (256 - w) + b * w + 128, every factor at most 256) stays under 65536.
using Pixels = std::uint32_t __attribute__((vector_size(32)));
using Bytes = std::uint8_t __attribute__((vector_size(32)));
using Lanes = std::uint16_t __attribute__((vector_size(64)));

// Two rows mixed, `wb` / 256 of `b`, each byte apart and rounded. The pixels' top bytes
// are 0 and stay 0.
ROW_SCALER_LANES void blend_rows(const std::uint32_t* a32, const std::uint32_t* b32, std::uint32_t* d32, int n, std::uint32_t wb) {
  const auto* __restrict a = reinterpret_cast<const std::uint8_t*>(a32);
  const auto* __restrict b = reinterpret_cast<const std::uint8_t*>(b32);
  auto* __restrict d = reinterpret_cast<std::uint8_t*>(d32);
  const auto wa = std::uint16_t(256 - wb), w = std::uint16_t(wb);
  for (std::size_t i = 0, bytes = std::size_t(n) * 4; i < bytes; ++i)
    d[i] = std::uint8_t(std::uint16_t(a[i] * wa + b[i] * w + 128) >> 8);
}

// A device row into the window's surface. The X server reads the surface after each
// frame, from another core: stores that go round the cache neither fetch the lines
// back first nor leave them to be taken from it.
void store_row(const std::uint32_t* s, std::uint32_t* d, int n) {
#if defined(__SSE2__)
  int i = 0;
  for (; i < n && (reinterpret_cast<std::uintptr_t>(d + i) & 15) != 0; ++i) d[i] = s[i];
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
  for (; i < n; ++i) d[i] = s[i];
#else
  std::memcpy(d, s, std::size_t(n) * sizeof *d);
#endif
}

// One pixel mixed the same way, for the device columns no block holds.
std::uint32_t blend_pixel(std::uint32_t a, std::uint32_t b, std::uint32_t wb) {
  std::uint32_t mixed = 0;
  for (int shift = 0; shift < 24; shift += 8)
    mixed |= ((a >> shift & 0xFF) * (256 - wb) + (b >> shift & 0xFF) * wb + 128) >> 8 << shift;
  return mixed;
}

// A source row scaled across, eight device columns at a time: the eight source pixels
// from the block's base, each column's two picked out of them (one permute each with
// AVX2) and mixed.
ROW_SCALER_LANES void blocks_across(const std::uint32_t* s, const RowScaler::Block* blocks, std::size_t n, std::uint32_t* d) {
  for (std::size_t i = 0; i < n; ++i) {
    const RowScaler::Block& k = blocks[i];
    Pixels v, first, second;
    Lanes w;
    std::memcpy(&v, s + k.base, sizeof v);
    std::memcpy(&first, k.first, sizeof first);
    std::memcpy(&second, k.second, sizeof second);
    std::memcpy(&w, k.weight, sizeof w);
#if defined(__clang__)
    Pixels pa, pb;
    for (int j = 0; j < 8; ++j) pa[j] = v[first[j] & 7], pb[j] = v[second[j] & 7];
#else
    const Pixels pa = __builtin_shuffle(v, first), pb = __builtin_shuffle(v, second);
#endif
    const Lanes a = __builtin_convertvector(Bytes(pa), Lanes), b = __builtin_convertvector(Bytes(pb), Lanes);
    const Bytes mixed = __builtin_convertvector((a * (256 - w) + b * w + 128) >> 8, Bytes);
    std::memcpy(d + k.column, &mixed, sizeof mixed);
  }
}

// The usual layout, 0x00RRGGBB, four pixels at a time: twelve bytes turned around in
// threes, a zero byte on top of each. Returns how many it did (it reads sixteen bytes
// from the twelve, so it leaves the last few).
ROW_SCALER_LANES std::size_t to_usual_pixels(const std::uint8_t* rgb, std::size_t n, std::uint32_t* out) {
  using Sixteen = std::uint8_t __attribute__((vector_size(16)));
  static_assert(std::endian::native == std::endian::little, "a pixel's bytes are stored little-endian");
  const Sixteen zero{};
  std::size_t i = 0;
  for (; i + 6 <= n; i += 4) {
    Sixteen v;
    std::memcpy(&v, rgb + 3 * i, sizeof v);
    const Sixteen p = __builtin_shufflevector(v, zero, 2, 1, 0, 16, 5, 4, 3, 16, 8, 7, 6, 16, 11, 10, 9, 16);
    std::memcpy(out + i, &p, sizeof p);
  }
  return i;
}

}  // namespace

void to_pixels(const std::uint8_t* rgb, std::size_t n, PixelLayout layout, std::uint32_t* out) {
  std::size_t i = 0;
  if (layout.r == 16 && layout.g == 8 && layout.b == 0) i = to_usual_pixels(rgb, n, out);
  for (; i < n; ++i)
    out[i] = std::uint32_t(rgb[3 * i]) << layout.r | std::uint32_t(rgb[3 * i + 1]) << layout.g |
             std::uint32_t(rgb[3 * i + 2]) << layout.b;
}

void RowScaler::configure(int src_w, int src_h, int out_w, int out_h, PixelLayout layout) {
  layout_ = layout;
  if (src_w == src_w_ && src_h == src_h_ && out_w == out_w_ && out_h == out_h_) return;
  src_w_ = src_w, src_h_ = src_h, out_w_ = out_w, out_h_ = out_h;
  y_ = SharpScaler::taps(src_h, out_h);
  x_ = SharpScaler::taps(src_w, out_w);
  copies_ = src_w == out_w;
  for (int x = 0; x < out_w; ++x) copies_ &= x_[std::size_t(x)] == SharpScaler::Tap{x, x, 0};
  blocks_.clear();
  lone_.clear();
  for (int x = 0; x < out_w && !copies_; x += 8) {
    // eight columns make a block when their pixels lie within eight from one inside the row
    const int n = std::min(8, out_w - x);
    const int base = std::min(x_[std::size_t(x)].a, src_w - 8);
    bool fits = n == 8 && base >= 0;
    for (int i = 0; i < n && fits; ++i) fits = x_[std::size_t(x + i)].b - base < 8;
    if (!fits) {
      for (int i = 0; i < n; ++i) lone_.push_back(x + i);
      continue;
    }
    Block k{x, base, {}, {}, {}};
    for (int i = 0; i < 8; ++i) {
      const SharpScaler::Tap& t = x_[std::size_t(x + i)];
      k.first[i] = std::uint32_t(t.a - base), k.second[i] = std::uint32_t(t.b - base);
      std::fill_n(k.weight + 4 * i, 4, std::uint16_t(t.w));
    }
    blocks_.push_back(k);
  }
  row_.assign(std::size_t(src_w), 0);
  for (std::vector<std::uint32_t>& k : kept_) k.assign(std::size_t(out_w), 0);
  mixed_.assign(std::size_t(out_w), 0);
}

const std::uint32_t* RowScaler::across(const std::uint8_t* rgb, int r) {
  // device rows come in order, and so do their source rows: the older of the two goes
  for (int i = 0; i < 2; ++i)
    if (kept_row_[i] == r) return kept_[i].data();
  const int i = kept_row_[0] < kept_row_[1] ? 0 : 1;
  kept_row_[i] = r;
  std::uint32_t* d = kept_[i].data();
  const std::uint8_t* row = rgb + std::size_t(r) * std::size_t(src_w_) * 3;
  if (copies_) {
    to_pixels(row, std::size_t(src_w_), layout_, d);
    return d;
  }
  std::uint32_t* s = row_.data();
  to_pixels(row, std::size_t(src_w_), layout_, s);
  blocks_across(s, blocks_.data(), blocks_.size(), d);
  for (int x : lone_) {
    const SharpScaler::Tap& t = x_[std::size_t(x)];
    d[x] = blend_pixel(s[t.a], s[t.b], std::uint32_t(t.w));
  }
  return d;
}

std::pair<int, int> RowScaler::draw(const std::uint8_t* rgb, int y0, int y1, std::uint32_t* out,
                                    std::size_t out_pitch) {
  y0 = std::max(y0, 0), y1 = std::min(y1, src_h_);
  if (y0 >= y1) return {0, 0};
  kept_row_[0] = kept_row_[1] = -1;  // a new picture
  int first = out_h_, last = 0;
  for (int y = 0; y < out_h_; ++y) {
    const SharpScaler::Tap& t = y_[std::size_t(y)];
    bool touched = (t.a >= y0 && t.a < y1) || (t.w != 0 && t.b >= y0 && t.b < y1);
    if (!touched) continue;
    first = std::min(first, y), last = y + 1;
    std::uint32_t* d = out + std::size_t(y) * out_pitch;
    const std::uint32_t* a = across(rgb, t.a);
    if (t.w != 0) {
      blend_rows(a, across(rgb, t.b), mixed_.data(), out_w_, std::uint32_t(t.w));
      a = mixed_.data();
    }
    store_row(a, d, out_w_);
  }
#if defined(__SSE2__)
  _mm_sfence();  // the rows are in memory before the surface is handed on
#endif
  return {first, last};
}

}  // namespace host

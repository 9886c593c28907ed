// The window's CPU drawing with the shared sharp-scaling taps: every scan line and dot
// gets the same share of device pixels, give or take one; a change redraws only the
// device rows it touches.
#include "host/window/row_scaler.h"
#include "host/core/sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// 0x00RRGGBB pixels as the frame's packed RGB bytes.
std::vector<std::uint8_t> packed(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> rgb;
  for (std::uint32_t p : pixels) rgb.insert(rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
  return rgb;
}

TEST(RowScaler, EveryLineAndDotTheSameSize) {
  struct Case {
    int source, out;
  } cases[] = {
      {400, 540},  {400, 400},   {400, 768},  {400, 900}, {400, 1080}, {200, 540},  {200, 768},
      {200, 1080}, {720, 720},   {720, 1024}, {320, 720}, {320, 1440}, {320, 1024}, {720, 2880},
  };
  for (const Case& c : cases) {
    std::vector<host::SharpScaler::Tap> taps = host::SharpScaler::taps(c.source, c.out);
    std::vector<double> share(std::size_t(c.source));
    std::vector<int> whole(std::size_t(c.source));
    for (const host::SharpScaler::Tap& t : taps) {
      share[std::size_t(t.a)] += (256 - t.w) / 256.0;
      share[std::size_t(t.b)] += t.w / 256.0;
      if (t.w == 0) ++whole[std::size_t(t.a)];
    }
    double k = double(c.out) / c.source;
    // the first and last pixels lose half a device pixel to the picture's edge
    for (int i = 1; i + 1 < c.source; ++i) {
      EXPECT_NEAR(share[std::size_t(i)], k, 1.0) << c.source << " to " << c.out << ", pixel " << i;
      EXPECT_GE(whole[std::size_t(i)], int(k) - 1) << c.source << " to " << c.out << ", pixel " << i;
      EXPECT_LE(whole[std::size_t(i)], int(k) + 1) << c.source << " to " << c.out << ", pixel " << i;
    }
    double spread = *std::max_element(share.begin() + 1, share.end() - 1) - *std::min_element(share.begin() + 1, share.end() - 1);
    EXPECT_LT(spread, 1.0) << c.source << " to " << c.out << ": the lines differ by less than a device pixel";
  }
}

TEST(RowScaler, WholeStepsAreCopiesAndSeamsBlend) {
  host::RowScaler s;
  // two columns, three rows to 4x6 (whole steps of 2) and to 3x4
  std::vector<std::uint32_t> src = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  const std::vector<std::uint8_t> rgb = packed(src);
  std::vector<std::uint32_t> out(4 * 6, 1);
  s.configure(2, 3, 4, 6);
  EXPECT_EQ(s.draw(rgb.data(), 0, 3, out.data(), 4), std::make_pair(0, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out[std::size_t(y * 4 + x)], src[std::size_t(y / 2 * 2 + x / 2)]) << x << "," << y;
  s.configure(2, 3, 3, 4);
  std::vector<std::uint32_t> small(3 * 4, 1);
  s.draw(rgb.data(), 0, 3, small.data(), 3);
  EXPECT_EQ(small[0], 0x000000u);
  EXPECT_EQ(small[1], 0x808080u) << "the middle column is half black, half white";
  EXPECT_EQ(small[2], 0xFFFFFFu);
  // a surface that keeps blue in the top lane
  s.configure(2, 3, 4, 6, {0, 8, 16});
  s.draw(rgb.data(), 0, 3, out.data(), 4);
  EXPECT_EQ(out[std::size_t(2 * 4)], 0x0000FFu) << "red, low";
  EXPECT_EQ(out[std::size_t(4 * 4)], 0xFF0000u) << "blue, high";
}

TEST(RowScaler, OnlyTheRowsAChangeTouchesAreDrawn) {
  host::RowScaler s;
  const std::vector<std::uint8_t> rgb = packed(std::vector<std::uint32_t>(4 * 10, 0x102030));
  std::vector<std::uint32_t> out(8 * 15, 0);
  s.configure(4, 10, 8, 15);
  s.draw(rgb.data(), 0, 10, out.data(), 8);
  std::fill(out.begin(), out.end(), 0xABCDEF);
  // 10 rows to 15 (twice to 20, then down): source row 4 shows in device rows 6 and 7
  // (blended with row 5)
  auto [first, last] = s.draw(rgb.data(), 4, 5, out.data(), 8);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 8);
  for (int y = 0; y < 15; ++y)
    EXPECT_EQ(out[std::size_t(y * 8)], y >= 6 && y < 8 ? 0x102030u : 0xABCDEFu) << "row " << y;
}

// The rule written out the slow way: the picture with every pixel repeated by the factor
// rounded up, then sampled linearly at each device pixel's centre.
// A picture of `w` x `h` packed RGB pixels with every byte value, from `seed`.
std::vector<std::uint8_t> noise_rgb(int w, int h, std::uint32_t seed) {
  std::vector<std::uint8_t> rgb(std::size_t(w) * std::size_t(h) * 3);
  for (std::uint8_t& v : rgb) v = std::uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  return rgb;
}

std::vector<double> model_scale(const std::vector<std::uint8_t>& rgb, int sw, int sh, int ow, int oh) {
  const int kx = (ow + sw - 1) / sw, ky = (oh + sh - 1) / sh;
  auto sample = [](int big, int dst, int x, int k) {
    double u = std::clamp((x + 0.5) * big / dst - 0.5, 0.0, double(big - 1));
    int i = int(u);
    int j = std::min(i + 1, big - 1);
    return std::tuple{i / k, j / k, u - i};
  };
  std::vector<double> out(std::size_t(ow) * std::size_t(oh) * 3);
  for (int y = 0; y < oh; ++y) {
    auto [ya, yb, fy] = sample(sh * ky, oh, y, ky);
    for (int x = 0; x < ow; ++x) {
      auto [xa, xb, fx] = sample(sw * kx, ow, x, kx);
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int px, int py) { return double(rgb[(std::size_t(py) * std::size_t(sw) + std::size_t(px)) * 3 + std::size_t(c)]); };
        double top = at(xa, ya) * (1 - fx) + at(xb, ya) * fx, bottom = at(xa, yb) * (1 - fx) + at(xb, yb) * fx;
        out[(std::size_t(y) * std::size_t(ow) + std::size_t(x)) * 3 + std::size_t(c)] = top * (1 - fy) + bottom * fy;
      }
    }
  }
  return out;
}

// The pictures the VGA makes, at the window's usual sizes and a 1366x768 screen's full
// screen layout, against the model: every channel within rounding, at most one blended
// device line per seam, every source line and dot within a device pixel of its share,
// and the GPU's repeats (the same function) at least the area and less than a pixel more.
TEST(RowScaler, TheRuleAtTheWindowSizes) {
  const host::Fit full = host::fit_4_3(1366, 768);
  const struct {
    int w, h;
  } sources[] = {{720, 400}, {320, 200}}, areas[] = {{720, 540}, {1024, 768}, {1440, 1080}, {full.width, full.height}};
  for (const auto& src : sources)
    for (const auto& area : areas) {
      SCOPED_TRACE(testing::Message() << src.w << "x" << src.h << " to " << area.w << "x" << area.h);
      const std::vector<std::uint8_t> rgb = noise_rgb(src.w, src.h, 99);
      std::vector<std::uint8_t> got(std::size_t(area.w) * std::size_t(area.h) * 3);
      host::SharpScaler(src.w, src.h, area.w, area.h).scale(rgb.data(), got.data(), area.w * 3);
      std::vector<double> want = model_scale(rgb, src.w, src.h, area.w, area.h);
      double worst = 0;
      for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
      EXPECT_LE(worst, 2.0) << "the furthest channel from the model";

      for (auto [n, d] : {std::pair{src.w, area.w}, std::pair{src.h, area.h}}) {
        std::vector<int> blends_after(static_cast<std::size_t>(n));  // blended device pixels at each seam
        std::vector<double> share(static_cast<std::size_t>(n));
        for (const host::SharpScaler::Tap& t : host::SharpScaler::taps(n, d)) {
          if (t.w) ++blends_after[std::size_t(t.a)];
          share[std::size_t(t.a)] += (256 - t.w) / 256.0, share[std::size_t(t.b)] += t.w / 256.0;
        }
        EXPECT_LE(*std::max_element(blends_after.begin(), blends_after.end()), 1) << n << " to " << d;
        for (int i = 1; i + 1 < n; ++i) EXPECT_NEAR(share[std::size_t(i)], double(d) / n, 1.0) << n << " to " << d << ", at " << i;
        int big = n * host::SharpScaler::repeats(n, d);
        EXPECT_GE(big, d);
        EXPECT_LT(big, d + n);
      }
    }
}

// The window draws exactly what the shared rule gives (the video files' SharpScaler):
// every channel of every device pixel, for whole steps, seams both ways, and the text
// mode's copies across, on pictures with every byte value; columns eight at a time and
// one by one (a width that is no multiple of eight, a window smaller than the picture,
// a picture narrower than eight).
TEST(RowScaler, DrawsWhatTheSharedRuleGives) {
  struct Case {
    int sw, sh, ow, oh;
  } cases[] = {
      {320, 200, 720, 540}, {720, 400, 720, 540}, {320, 200, 1440, 1080}, {720, 400, 1024, 768},
      {720, 400, 1440, 1080}, {320, 200, 1024, 768}, {320, 200, 725, 543}, {720, 400, 640, 480},
      {7, 5, 23, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.ow << "x" << c.oh);
    const std::vector<std::uint8_t> rgb = noise_rgb(c.sw, c.sh, 12345);
    std::vector<std::uint8_t> want(std::size_t(c.ow) * std::size_t(c.oh) * 3);
    host::SharpScaler(c.sw, c.sh, c.ow, c.oh).scale(rgb.data(), want.data(), c.ow * 3);
    host::RowScaler s;
    s.configure(c.sw, c.sh, c.ow, c.oh);
    std::vector<std::uint32_t> out(std::size_t(c.ow) * std::size_t(c.oh), 0xFFFFFFFF);
    // drawn in two changes, as the window draws a frame that changed at the top, then one
    // that changed below
    s.draw(rgb.data(), 0, c.sh / 2, out.data(), std::size_t(c.ow));
    s.draw(rgb.data(), c.sh / 2, c.sh, out.data(), std::size_t(c.ow));
    int wrong = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      std::uint32_t w = std::uint32_t(want[3 * i]) << 16 | std::uint32_t(want[3 * i + 1]) << 8 | want[3 * i + 2];
      if (out[i] != w && wrong++ < 3)
        ADD_FAILURE() << "device pixel " << i % std::size_t(c.ow) << "," << i / std::size_t(c.ow) << ": " << std::hex
                      << out[i] << " for " << w;
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

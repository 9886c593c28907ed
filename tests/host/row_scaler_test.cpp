// The window's CPU drawing with the shared sharp-scaling taps: every scan line and dot
// gets the same share of device pixels, give or take one; a change redraws only the
// device rows it touches.
#include "host/window/row_scaler.h"
#include "host/core/sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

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
  std::vector<std::uint32_t> out(4 * 6, 1);
  s.configure(2, 3, 4, 6);
  EXPECT_EQ(s.draw(src.data(), 0, 3, out.data(), 4), std::make_pair(0, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(out[std::size_t(y * 4 + x)], src[std::size_t(y / 2 * 2 + x / 2)]) << x << "," << y;
  s.configure(2, 3, 3, 4);
  std::vector<std::uint32_t> small(3 * 4, 1);
  s.draw(src.data(), 0, 3, small.data(), 3);
  EXPECT_EQ(small[0], 0x000000u);
  EXPECT_EQ(small[1], 0x808080u) << "the middle column is half black, half white";
  EXPECT_EQ(small[2], 0xFFFFFFu);
}

TEST(RowScaler, OnlyTheRowsAChangeTouchesAreDrawn) {
  host::RowScaler s;
  std::vector<std::uint32_t> src(4 * 10, 0x102030), out(8 * 15, 0);
  s.configure(4, 10, 8, 15);
  s.draw(src.data(), 0, 10, out.data(), 8);
  std::fill(out.begin(), out.end(), 0xABCDEF);
  // 10 rows to 15: source row 4 shows in device rows 5 and 6 (blended with row 3) and 7
  auto [first, last] = s.draw(src.data(), 4, 5, out.data(), 8);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 8);
  for (int y = 0; y < 15; ++y)
    EXPECT_EQ(out[std::size_t(y * 8)], y >= 5 && y < 8 ? 0x102030u : 0xABCDEFu) << "row " << y;
}

// The window draws exactly what the shared rule gives (the video files' SharpScaler):
// every channel of every device pixel, for whole steps, seams both ways, and the text
// mode's copies across, on pictures with every byte value.
TEST(RowScaler, DrawsWhatTheSharedRuleGives) {
  struct Case {
    int sw, sh, ow, oh;
  } cases[] = {
      {320, 200, 720, 540}, {720, 400, 720, 540}, {320, 200, 1440, 1080}, {720, 400, 1024, 768}, {7, 5, 23, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.ow << "x" << c.oh);
    std::vector<std::uint8_t> rgb(std::size_t(c.sw) * std::size_t(c.sh) * 3);
    std::uint32_t seed = 12345;
    for (std::uint8_t& v : rgb) v = std::uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<std::uint32_t> src(std::size_t(c.sw) * std::size_t(c.sh));
    for (std::size_t i = 0; i < src.size(); ++i)
      src[i] = std::uint32_t(rgb[3 * i]) << 16 | std::uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    std::vector<std::uint8_t> want(std::size_t(c.ow) * std::size_t(c.oh) * 3);
    host::SharpScaler(c.sw, c.sh, c.ow, c.oh).scale(rgb.data(), want.data(), c.ow * 3);
    host::RowScaler s;
    s.configure(c.sw, c.sh, c.ow, c.oh);
    std::vector<std::uint32_t> out(std::size_t(c.ow) * std::size_t(c.oh), 0xFFFFFFFF);
    // drawn in two changes, as the window draws a frame that changed at the top, then one
    // that changed below
    s.draw(src.data(), 0, c.sh / 2, out.data(), std::size_t(c.ow));
    s.draw(src.data(), c.sh / 2, c.sh, out.data(), std::size_t(c.ow));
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

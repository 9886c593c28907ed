// Icons from screenshots: the 4:3 shape of the monitor, the transparent margin, averages
// in linear light, and crops that do not fit.
#include "tools/icon_picture.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> Uniform(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
  return rgb;
}

// The rows of the icon that are opaque, first and last; -1 when none.
std::pair<int, int> OpaqueRows(const std::vector<std::uint8_t>& icon, int size) {
  int first = -1, last = -1;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (icon[(std::size_t(y) * size + x) * 4 + 3] == 255) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

TEST(IconPicture, ShowsThePictureAt4To3InTheMiddle) {
  struct Case {
    int width, height;
    tools::Crop crop;
    int first_row, last_row;  // the opaque band of a 64-pixel icon
  };
  const Case cases[] = {
      // mode 13h and text mode fill 64x48 alike, as the monitor shows both at 4:3
      {320, 200, {0, 0, 320, 200}, 8, 55},
      {720, 400, {0, 0, 720, 400}, 8, 55},
      // a crop keeps the shape the monitor gives it: 520 text columns show 385 wide
      {720, 400, {100, 40, 520, 280}, 8, 54},
      // a tall crop fills the height and leaves the sides
      {320, 200, {0, 0, 100, 200}, 0, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<std::uint8_t> icon = tools::icon_picture(Uniform(c.width, c.height, 10, 200, 30), c.width, c.height,
                                                         c.crop, 64);
    ASSERT_EQ(icon.size(), 64u * 64 * 4);
    EXPECT_EQ(OpaqueRows(icon, 64), std::make_pair(c.first_row, c.last_row));
    for (std::size_t i = 0; i < icon.size(); i += 4) {
      if (icon[i + 3] == 0) continue;
      ASSERT_EQ(icon[i], 10);  // a colour of the picture passes unchanged
      ASSERT_EQ(icon[i + 1], 200);
      ASSERT_EQ(icon[i + 2], 30);
    }
  }
  // the tall crop: 100 of 320 columns by 200 rows show 83 wide by 200 high, 27 of 64
  // pixels, from column 18
  std::vector<std::uint8_t> tall = tools::icon_picture(Uniform(320, 200, 1, 1, 1), 320, 200, {0, 0, 100, 200}, 64);
  EXPECT_EQ(tall[(32 * 64 + 17) * 4 + 3], 0);
  EXPECT_EQ(tall[(32 * 64 + 18) * 4 + 3], 255);
  EXPECT_EQ(tall[(32 * 64 + 44) * 4 + 3], 255);
  EXPECT_EQ(tall[(32 * 64 + 45) * 4 + 3], 0);
}

TEST(IconPicture, AveragesInLinearLight) {
  // a 4x3 frame (square pixels): white beside black, in one icon pixel, is half the
  // light, sRGB 188, not 128; a lone bright pixel keeps its share
  std::vector<std::uint8_t> rgb = Uniform(4, 3, 0, 0, 0);
  for (int c = 0; c < 3; ++c) rgb[c] = 255;
  std::vector<std::uint8_t> icon = tools::icon_picture(rgb, 4, 3, {0, 0, 2, 1}, 1);
  EXPECT_EQ(icon, (std::vector<std::uint8_t>{188, 188, 188, 255}));
  icon = tools::icon_picture(rgb, 4, 3, {0, 0, 3, 3}, 1);
  EXPECT_EQ(icon[0], 94);  // a ninth of the light, not 28
}

TEST(IconPicture, RefusesCropsOutsideThePicture) {
  const tools::Crop bad[] = {{-1, 0, 10, 10}, {0, 0, 321, 10}, {310, 0, 11, 10}, {0, 195, 10, 6}, {0, 0, 0, 10}};
  for (const tools::Crop& c : bad)
    EXPECT_THROW(tools::icon_picture(Uniform(320, 200, 0, 0, 0), 320, 200, c, 48), std::invalid_argument);
  EXPECT_THROW(tools::icon_picture(Uniform(320, 199, 0, 0, 0), 320, 200, {0, 0, 10, 10}, 48), std::invalid_argument);
}

}  // namespace

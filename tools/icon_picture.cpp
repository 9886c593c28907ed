/*
 * Resamples a crop of an RGB frame into a centred square RGBA image. It first works out how large
 * the crop appears on a 4:3 screen and scales its longer side to the square. Each output pixel
 * then averages the source area it covers, weighted by overlap, with the channel values made
 * linear before summing and encoded as sRGB afterwards.
 */
#include "tools/icon_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tools {

namespace {

// Decodes an sRGB byte to linear light, 0 to 1; to_srgb is the inverse.
double to_linear(std::uint8_t v) {
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t to_srgb(double c) {
  c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return std::uint8_t(std::clamp(std::lround(c * 255), 0L, 255L));
}

// How much of source pixel [p, p + 1) lies in [from, to).
double overlap(int p, double from, double to) { return std::max(0.0, std::min(to, p + 1.0) - std::max(from, double(p))); }

}  // namespace

std::vector<std::uint8_t> icon_picture(const std::vector<std::uint8_t>& rgb, int width, int height, Crop crop,
                                       int size) {
  if (width <= 0 || height <= 0 || rgb.size() != std::size_t(width) * std::size_t(height) * 3 || size <= 0)
    throw std::invalid_argument("icon_picture: picture size");
  if (crop.x < 0 || crop.y < 0 || crop.width <= 0 || crop.height <= 0 || crop.x + crop.width > width ||
      crop.y + crop.height > height)
    throw std::invalid_argument("icon_picture: the crop lies outside the picture");
  // Only 256 inputs exist, so the costly pow runs once for each instead of for every sample.
  std::array<double, 256> linear;
  for (int v = 0; v < 256; ++v) linear[v] = to_linear(std::uint8_t(v));

  // a pixel of the frame is (4/3) / (width/height) times as wide as it is tall
  const double shown_width = crop.width * (4.0 * height) / (3.0 * width);
  // For a full 320x200 frame and size 32, shown_width is 266.67, so the scale is 0.12 and the
  // picture is 32x24, with 4 transparent rows above and below.
  const double scale = size / std::max(shown_width, double(crop.height));
  const int out_w = std::clamp(int(std::lround(shown_width * scale)), 1, size);
  const int out_h = std::clamp(int(std::lround(crop.height * scale)), 1, size);
  const int left = (size - out_w) / 2, top = (size - out_h) / 2;
  // Source pixels per output pixel, fractional: 200 rows into 24 gives 8.33, so the first output
  // row takes rows 0-7 whole and a third of row 8.
  const double step_x = double(crop.width) / out_w, step_y = double(crop.height) / out_h;

  std::vector<std::uint8_t> out(std::size_t(size) * std::size_t(size) * 4, 0);
  for (int j = 0; j < out_h; ++j) {
    const double y0 = crop.y + j * step_y, y1 = y0 + step_y;
    for (int i = 0; i < out_w; ++i) {
      const double x0 = crop.x + i * step_x, x1 = x0 + step_x;
      double sum[3] = {}, weight = 0;
      // The test against height, like that against width below, stops rounding in y1 from reaching
      // a row past the frame.
      for (int y = int(y0); y < int(std::ceil(y1)) && y < height; ++y) {
        const double wy = overlap(y, y0, y1);
        for (int x = int(x0); x < int(std::ceil(x1)) && x < width; ++x) {
          const double w = wy * overlap(x, x0, x1);
          const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * linear[p[c]];
          weight += w;
        }
      }
      std::uint8_t* q = &out[(std::size_t(top + j) * size + left + i) * 4];
      // Dividing by the weight actually gathered keeps the brightness right when edge pixels count
      // only in part.
      for (int c = 0; c < 3; ++c) q[c] = to_srgb(sum[c] / weight);
      q[3] = 255;
    }
  }
  return out;
}

}  // namespace tools

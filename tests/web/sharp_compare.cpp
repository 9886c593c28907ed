// The page's picture against the window's rule: sharp_compare FRAME.png PAGE.png X,Y,W,H MOST
// scales FRAME (a native --screenshot) with host::SharpScaler to W x H and compares it
// with PAGE's device pixels there (a screenshot of the page, its picture at X,Y); fails
// when any channel of any pixel differs by more than MOST. Prints how many differ and by
// how much at most.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/sharp_scale.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

bool read_png(const char* path, Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  p.width = int(image.width), p.height = int(image.height);
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  Picture frame, page;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  if (argc != 5 || std::sscanf(argv[3], "%d,%d,%d,%d", &x0, &y0, &w, &h) != 4 || w < 1 || h < 1) {
    std::fprintf(stderr, "usage: sharp_compare FRAME.png PAGE.png X,Y,W,H MOST\n");
    return 2;
  }
  for (auto [path, p] : {std::pair{argv[1], &frame}, std::pair{argv[2], &page}}) {
    if (!read_png(path, *p)) {
      std::fprintf(stderr, "sharp_compare: cannot read %s\n", path);
      return 2;
    }
  }
  if (x0 < 0 || y0 < 0 || x0 + w > page.width || y0 + h > page.height) {
    std::fprintf(stderr, "sharp_compare: %d,%d,%d,%d is not inside %s (%dx%d)\n", x0, y0, w, h, argv[2], page.width, page.height);
    return 2;
  }
  const int most = std::atoi(argv[4]);
  std::vector<std::uint8_t> want(std::size_t(w) * std::size_t(h) * 3);
  host::SharpScaler(frame.width, frame.height, w, h).scale(frame.rgb.data(), want.data(), w * 3);
  int worst = 0, differ = 0, over = 0, first = -1;
  for (int i = 0; i < w * h; ++i) {
    const std::uint8_t* a = &want[std::size_t(i) * 3];
    const std::uint8_t* b = &page.rgb[(std::size_t(y0 + i / w) * std::size_t(page.width) + std::size_t(x0 + i % w)) * 3];
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
    worst = std::max(worst, d);
    differ += d > 0;
    if (d > most && over++ == 0) first = i;
  }
  std::printf("%dx%d from %dx%d: %d of %d pixels differ, by %d at most", w, h, frame.width, frame.height, differ, w * h,
              worst);
  if (over) std::printf("; %d by more than %d, the first at (%d, %d)", over, most, first % w, first / w);
  std::printf("\n");
  return over ? 1 : 0;
}

// A program's icon from a screenshot of it: make_icon SHOT.png X,Y,W,H SIZE ICON.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/asset_file.h"
#include "tools/icon_picture.h"

namespace {

constexpr int kLargestIcon = 1024;  // the largest icon size desktops ask for

}  // namespace

int main(int argc, char** argv) {
  tools::Crop crop{};
  char* size_end = nullptr;
  // With a wrong argument count `asked` stays 0 and size_end null; the test below checks argc
  // first, so neither argv nor the null pointer is touched.
  const long asked = argc == 5 ? std::strtol(argv[3], &size_end, 10) : 0;  // past long: LONG_MAX
  if (argc != 5 || std::sscanf(argv[2], "%d,%d,%d,%d", &crop.x, &crop.y, &crop.width, &crop.height) != 4 ||
      size_end == argv[3] || *size_end != '\0') {
    std::fprintf(stderr, "usage: make_icon SHOT.png X,Y,W,H SIZE ICON.png\n");
    return 2;
  }
  // The range is checked while the value is still a long, so narrowing it to int afterwards loses
  // nothing.
  if (asked < 1 || asked > kLargestIcon) {
    std::fprintf(stderr, "make_icon: SIZE %s is out of range: 1 to %d pixels\n", argv[3], kLargestIcon);
    return 2;
  }
  const int size = int(asked);
  png_image shot{};
  shot.version = PNG_IMAGE_VERSION;
  std::vector<std::uint8_t> rgb;
  if (png_image_begin_read_from_file(&shot, argv[1])) {
    // The format is chosen between the two read calls, because PNG_IMAGE_SIZE depends on it.
    shot.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(shot));
    // An empty buffer marks failure at either step, so one test below covers both, and
    // shot.message has libpng's reason.
    if (!png_image_finish_read(&shot, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  }
  if (rgb.empty()) {
    std::fprintf(stderr, "make_icon: cannot read %s: %s\n", argv[1], shot.message);
    return 1;
  }
  try {
    std::vector<std::uint8_t> icon = tools::icon_picture(rgb, int(shot.width), int(shot.height), crop, size);
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = png_uint_32(size);
    out.height = png_uint_32(size);
    out.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    std::vector<std::uint8_t> png;
    // The first call only measures: it sets `bytes` to the space needed, and the second call
    // writes into a buffer of that size.
    if (png_image_write_get_memory_size(out, bytes, 0, icon.data(), 0, nullptr)) {
      png.resize(bytes);
      if (!png_image_write_to_memory(&out, png.data(), &bytes, 0, icon.data(), 0, nullptr)) png.clear();
    }
    if (png.empty()) {
      std::fprintf(stderr, "make_icon: cannot make %s: %s\n", argv[4], out.message);
      return 1;
    }
    // The write stores the length it really used in `bytes`, so the buffer is cut to it.
    png.resize(bytes);
    tools::write_file(argv[4], png);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 2;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}

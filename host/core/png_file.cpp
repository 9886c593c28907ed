#include "host/core/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {

[[noreturn]] void cannot_write(const std::string& path, int err) {
  throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
}

}  // namespace

void write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  if (rgb.size() != std::size_t(width) * std::size_t(height) * 3) throw std::invalid_argument("picture size");
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) cannot_write(path, errno);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    throw std::runtime_error("libpng: out of memory");
  }
  // libpng reports its errors by longjmp; nothing with a destructor lives in between
  if (setjmp(png_jmpbuf(png))) {
    int err = errno;
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    cannot_write(path, err);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb.data() + std::size_t(y) * std::size_t(width) * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  bool flushed = std::fflush(file) == 0;
  int err = errno;
  if (std::fclose(file) != 0 && flushed) err = errno, flushed = false;
  if (!flushed) cannot_write(path, err);
}

}  // namespace host

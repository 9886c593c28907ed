/*
 * Writes an 8-bit RGB picture as a PNG file through libpng. The data goes to a FileInPlace, which
 * is put in place only after libpng has finished and the stream has been flushed, and failures are
 * thrown as exceptions.
 */
#include "host/core/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "host/core/file_in_place.h"

namespace host {

void write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  // The row loop relies on this exact size to stay within the buffer.
  if (rgb.size() != std::size_t(width) * std::size_t(height) * 3) throw std::invalid_argument("picture size");
  FileInPlace out(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng: out of memory");
  }
  // libpng reports its errors by longjmp; nothing with a destructor lives in between
  if (setjmp(png_jmpbuf(png))) {
    // Saved first, because the clean-up may change errno.
    int err = errno;
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error(cannot_write(path, err));
  }
  png_init_io(png, out.file());
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  // Rows are packed without padding: at a width of 640, row 2 starts at byte 2 * 640 * 3 = 3840.
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb.data() + std::size_t(y) * std::size_t(width) * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  int err = std::fflush(out.file()) == 0 ? 0 : errno;
  if (!err) err = out.place();  // else nothing is placed: what was there stays
  if (err) throw std::runtime_error(cannot_write(path, err));
}

}  // namespace host

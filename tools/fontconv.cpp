// Builds a ROM font for the virtual PC's video BIOS: the 256 glyphs of code page 866,
// one byte a glyph row, taken from a Linux console font (PSF1, gzip-compressed) by
// way of its Unicode table.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/asset_file.h"
#include "text/cp866.h"

namespace {

// What the PC shows for the byte (0x20-0x7E are ASCII), as the fonts' tables index it.
char16_t unicode_of(int code) { return char16_t(tools::cp866_char(std::uint8_t(code))); }

// Fonts that lack the pointers draw them as the equivalent triangles.
char16_t alternative(char16_t u) {
  switch (u) {
    case 0x25BA: return 0x25B6;
    case 0x25C4: return 0x25C0;
  }
  return u;
}

struct Psf {
  int height = 0;
  std::vector<std::uint8_t> glyphs;
  std::map<char16_t, int> glyph_of;
};

// The glyph of each code page byte: the font's glyph for the byte's Unicode character.
std::map<int, int> glyphs_by_byte(const Psf& font) {
  std::map<int, int> by_byte;
  for (int code = 0; code < 0x80; ++code) {
    auto it = font.glyph_of.find(unicode_of(code));
    if (it == font.glyph_of.end()) it = font.glyph_of.find(alternative(unicode_of(code)));
    if (it != font.glyph_of.end()) by_byte[code] = it->second;
  }
  for (auto [u, glyph] : font.glyph_of) {
    if (u < 0x80) continue;
    try {
      std::vector<std::uint8_t> b = tools::to_cp866(tools::utf8(u));
      if (b.size() == 1) by_byte.emplace(b[0], glyph);
    } catch (const std::runtime_error&) {
      // a character the code page lacks
    }
  }
  return by_byte;
}

bool read_psf(const char* path, Psf& font) {
  gzFile in = gzopen(path, "rb");
  if (!in) return false;
  std::vector<std::uint8_t> data;
  std::uint8_t buf[4096];
  for (int n; (n = gzread(in, buf, sizeof buf)) > 0;) data.insert(data.end(), buf, buf + n);
  gzclose(in);
  constexpr std::uint8_t kModeHas512 = 0x01, kModeHasTable = 0x02;
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04 || !(data[2] & kModeHasTable)) return false;
  int count = data[2] & kModeHas512 ? 512 : 256;
  font.height = data[3];
  std::size_t table = 4 + std::size_t(count * font.height);
  if (data.size() < table) return false;
  font.glyphs.assign(data.begin() + 4, data.begin() + std::ptrdiff_t(table));
  // Each glyph's entry: code points, then 0xFFFE and sequences (skipped), ended by 0xFFFF.
  int glyph = 0;
  bool in_sequence = false;
  for (std::size_t i = table; i + 1 < data.size() && glyph < count; i += 2) {
    char16_t u = char16_t(data[i] | data[i + 1] << 8);
    if (u == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (u == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      font.glyph_of.emplace(u, glyph);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontconv FONT.psf.gz OUTPUT.bin\n");
    return 2;
  }
  Psf font;
  if (!read_psf(argv[1], font)) {
    std::fprintf(stderr, "fontconv: %s is not a PSF1 font with a Unicode table\n", argv[1]);
    return 1;
  }
  if (font.height == 0) {
    std::fprintf(stderr, "fontconv: %s has glyphs of no rows: there is no font to build\n", argv[1]);
    return 1;
  }
  std::map<int, int> by_byte = glyphs_by_byte(font);
  std::vector<std::uint8_t> out;
  int missing = 0;
  for (int code = 0; code < 256; ++code) {
    auto it = by_byte.find(code);
    if (it == by_byte.end()) {
      std::fprintf(stderr, "fontconv: no glyph for %02X\n", code);
      ++missing;
      continue;
    }
    auto first = font.glyphs.begin() + std::ptrdiff_t(it->second * font.height);
    out.insert(out.end(), first, first + font.height);
  }
  if (missing) return 1;
  try {
    tools::write_file(argv[2], out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fontconv: %s\n", e.what());
    return 1;
  }
  return 0;
}

// Builds a ROM font for the virtual PC's video BIOS: the 256 glyphs of code page 866,
// one byte a glyph row, taken from a Linux console font (PSF1, gzip-compressed) by
// way of its Unicode table.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Unicode of the code page 866 characters outside ASCII: 0x00-0x1F are the graphic
// characters the PC shows for control codes (0x00 is blank), 0x7F is a house, 0xFF
// a no-break space (blank).
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kHigh[128] = {
    // 0x80-0xAF: Cyrillic capitals, small letters a-p
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0-0xDF: shades, box drawing, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568,
    0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0-0xEF: Cyrillic small letters r-ya; 0xF0-0xFF: Yo, Ukrainian and Belarusian
    // letters, signs
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A,
    0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457,
    0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x0020,
};

char16_t unicode_of(int code) {
  if (code < 0x20) return kLow[code];
  if (code < 0x7F) return char16_t(code);
  if (code == 0x7F) return 0x2302;
  return kHigh[code - 0x80];
}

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
  std::vector<std::uint8_t> out;
  int missing = 0;
  for (int code = 0; code < 256; ++code) {
    auto it = font.glyph_of.find(unicode_of(code));
    if (it == font.glyph_of.end()) it = font.glyph_of.find(alternative(unicode_of(code)));
    if (it == font.glyph_of.end()) {
      std::fprintf(stderr, "fontconv: no glyph for %02X (U+%04X)\n", code, unsigned(unicode_of(code)));
      ++missing;
      continue;
    }
    auto first = font.glyphs.begin() + std::ptrdiff_t(it->second * font.height);
    out.insert(out.end(), first, first + font.height);
  }
  if (missing) return 1;
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size()) return 1;
  return std::fclose(f) == 0 ? 0 : 1;
}

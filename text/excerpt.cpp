/*
 * Builds the excerpt in one pass: a well-formed printable character is copied whole and counts as
 * one column, and anything else is escaped a byte at a time.
 */
#include "text/excerpt.h"

#include <cstdio>

namespace tools {

namespace {

constexpr std::size_t kShown = 40;  // characters on the terminal, \xNN counting 4

// The length of the well-formed UTF-8 sequence of a printable character at `s`, or 0.
std::size_t printable_utf8(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (n == 0 || s.size() < n) return 0;
  // Drops the length bits of the lead: 0x1F stays for two bytes, 0x0F for three, 0x07 for four.
  char32_t cp = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(i) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Below U+00A0 a sequence of several bytes can only be a C1 control or an overlong form.
  bool control = cp < 0xA0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
  return cp < kLeast[n] || control ? 0 : n;
}

}  // namespace

std::string excerpt(std::string_view text) {
  std::string out;
  std::size_t shown = 0, i = 0;
  while (i < text.size() && shown < kShown) {
    if (std::size_t n = printable_utf8(text.substr(i)); n && text[i] != '\\') {
      out.append(text.substr(i, n));
      i += n;
      shown += 1;
    } else {
      shown += 4;
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += hex;
      // Only one byte is passed over, so a good character right after a broken lead is still
      // found.
      ++i;
    }
  }
  if (i < text.size()) out += "...";
  return out;
}

}  // namespace tools

/*
 * Decodes UTF-8 strictly, one character at a time, and looks each code point up in the code page,
 * and gives the reverse mapping from a byte to its character. Both directions share the kHigh
 * table, whose index is the byte minus 0x80. They are not mirror images below 0x80: the control
 * pictures and the house serve only cp866_char, while encoding passes ASCII and control codes
 * through as they are.
 */
#include "text/cp866.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace tools {

namespace {

// What the PC shows for the control codes.
constexpr char32_t kControls[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
constexpr char32_t kHouse = U'⌂';  // 0x7F

// Code points of bytes 0x80-0xFF.
constexpr char32_t kHigh[128] = {
    // 0x80: А-П, Р-Я
    U'А', U'Б', U'В', U'Г', U'Д', U'Е', U'Ж', U'З', U'И', U'Й', U'К', U'Л', U'М', U'Н', U'О', U'П',
    U'Р', U'С', U'Т', U'У', U'Ф', U'Х', U'Ц', U'Ч', U'Ш', U'Щ', U'Ъ', U'Ы', U'Ь', U'Э', U'Ю', U'Я',
    // 0xA0: а-п
    U'а', U'б', U'в', U'г', U'д', U'е', U'ж', U'з', U'и', U'й', U'к', U'л', U'м', U'н', U'о', U'п',
    // 0xB0: shades and box drawing
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0: р-я
    U'р', U'с', U'т', U'у', U'ф', U'х', U'ц', U'ч', U'ш', U'щ', U'ъ', U'ы', U'ь', U'э', U'ю', U'я',
    // 0xF0
    U'Ё', U'ё', U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°', U'∙', U'·', U'√', U'№', U'¤', U'■', U'\u00A0',
};

// A plain search of the upper half: U+0410 is entry 0 and becomes 0x80. The pictures in kControls
// and the house are not searched, so a source that contains one of them gets the error.
std::uint8_t byte_for(char32_t cp) {
  if (cp < 0x80) return std::uint8_t(cp);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return std::uint8_t(0x80 + i);
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", unsigned(cp));
  throw std::runtime_error(std::string("character ") + name + " is not in code page 866");
}

}  // namespace

char32_t cp866_char(std::uint8_t byte) {
  if (byte < 0x20) return kControls[byte];
  if (byte < 0x7F) return byte;
  return byte == 0x7F ? kHouse : kHigh[byte - 0x80];
}

// Three bytes are the longest form made here, enough for every character in the tables above, all
// below U+10000. U+2588 becomes E2 96 88.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

std::vector<std::uint8_t> to_cp866(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The count of continuation bytes that the lead byte promises; -1 marks a byte that cannot
    // start a character.
    int extra = lead < 0x80 ? 0 : lead > 0xF4 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    std::string at = "broken UTF-8 at byte " + std::to_string(i + 1);
    // The lead byte needs its own place too, so the remaining length must exceed `extra`.
    if (extra < 0 || utf8.size() - i <= std::size_t(extra)) throw std::runtime_error(at);
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three more bytes.
    // D0 90 gives 0x10, then 0x10 << 6 | 0x10 = U+0410.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char cont = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
      if ((cont & 0xC0) != 0x80) throw std::runtime_error(at);
      cp = cp << 6 | (cont & 0x3F);
    }
    // one character has one spelling: the shortest (C1 81 is not 'A'); no surrogates
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) throw std::runtime_error(at);
    i += std::size_t(extra) + 1;
    out.push_back(byte_for(cp));
  }
  return out;
}

std::vector<std::uint8_t> to_cp866(const Line& line) {
  try {
    return to_cp866(line.text);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("line " + std::to_string(line.number) + ": " + e.what());
  }
}

}  // namespace tools

#include "pc/bios_keymap.h"

#include <array>

namespace pc {

namespace {

// A letter: shift gives the capital, Ctrl its control code, Alt the scan code alone.
constexpr KeyWords letter(std::uint8_t scan, char c) {
  std::uint16_t s = std::uint16_t(scan << 8);
  return {std::uint16_t(s | c), std::uint16_t(s | (c - 0x20)), std::uint16_t(s | (c - 0x60)), s};
}
// A function key: its four sets of scan codes, all without a character.
constexpr KeyWords fkey(std::uint8_t normal, std::uint8_t shift, std::uint8_t ctrl, std::uint8_t alt) {
  return {std::uint16_t(normal << 8), std::uint16_t(shift << 8), std::uint16_t(ctrl << 8), std::uint16_t(alt << 8)};
}

constexpr int kCodes = 0x59;
constexpr std::array<KeyWords, kCodes> kKeys = {{
    {},                                        // 00
    {0x011B, 0x011B, 0x011B, 0x0100},          // Esc
    {0x0231, 0x0221, 0, 0x7800},               // 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},          // 2 @
    {0x0433, 0x0423, 0, 0x7A00},               // 3 #
    {0x0534, 0x0524, 0, 0x7B00},               // 4 $
    {0x0635, 0x0625, 0, 0x7C00},               // 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},          // 6 ^
    {0x0837, 0x0826, 0, 0x7E00},               // 7 &
    {0x0938, 0x092A, 0, 0x7F00},               // 8 *
    {0x0A39, 0x0A28, 0, 0x8000},               // 9 (
    {0x0B30, 0x0B29, 0, 0x8100},               // 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},          // - _
    {0x0D3D, 0x0D2B, 0, 0x8300},               // = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},          // Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},          // Tab
    letter(0x10, 'q'), letter(0x11, 'w'), letter(0x12, 'e'), letter(0x13, 'r'),
    letter(0x14, 't'), letter(0x15, 'y'), letter(0x16, 'u'), letter(0x17, 'i'),
    letter(0x18, 'o'), letter(0x19, 'p'),
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},          // [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},          // ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},          // Enter
    {},                                        // Ctrl
    letter(0x1E, 'a'), letter(0x1F, 's'), letter(0x20, 'd'), letter(0x21, 'f'),
    letter(0x22, 'g'), letter(0x23, 'h'), letter(0x24, 'j'), letter(0x25, 'k'),
    letter(0x26, 'l'),
    {0x273B, 0x273A, 0, 0x2700},               // ; :
    {0x2827, 0x2822, 0, 0x2800},               // ' "
    {0x2960, 0x297E, 0, 0x2900},               // ` ~
    {},                                        // left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},          // backslash |
    letter(0x2C, 'z'), letter(0x2D, 'x'), letter(0x2E, 'c'), letter(0x2F, 'v'),
    letter(0x30, 'b'), letter(0x31, 'n'), letter(0x32, 'm'),
    {0x332C, 0x333C, 0, 0x3300},               // , <
    {0x342E, 0x343E, 0, 0x3400},               // . >
    {0x352F, 0x353F, 0, 0x3500},               // / ?
    {},                                        // right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},          // keypad *
    {},                                        // Alt
    {0x3920, 0x3920, 0x3920, 0x3920},          // Space
    {},                                        // Caps Lock
    fkey(0x3B, 0x54, 0x5E, 0x68), fkey(0x3C, 0x55, 0x5F, 0x69), fkey(0x3D, 0x56, 0x60, 0x6A),
    fkey(0x3E, 0x57, 0x61, 0x6B), fkey(0x3F, 0x58, 0x62, 0x6C), fkey(0x40, 0x59, 0x63, 0x6D),
    fkey(0x41, 0x5A, 0x64, 0x6E), fkey(0x42, 0x5B, 0x65, 0x6F), fkey(0x43, 0x5C, 0x66, 0x70),
    fkey(0x44, 0x5D, 0x67, 0x71),              // F1-F10
    {}, {},                                    // Num Lock, Scroll Lock
    // the keypad: "shift" is the digit, which Num Lock also selects
    {0x4700, 0x4737, 0x7700, 0},               // 7 Home
    {0x4800, 0x4838, 0x8D00, 0},               // 8 Up
    {0x4900, 0x4939, 0x8400, 0},               // 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},          // -
    {0x4B00, 0x4B34, 0x7300, 0},               // 4 Left
    {0x4C00, 0x4C35, 0x8F00, 0},               // 5
    {0x4D00, 0x4D36, 0x7400, 0},               // 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},          // +
    {0x4F00, 0x4F31, 0x7500, 0},               // 1 End
    {0x5000, 0x5032, 0x9100, 0},               // 2 Down
    {0x5100, 0x5133, 0x7600, 0},               // 3 PgDn
    {0x5200, 0x5230, 0x9200, 0},               // 0 Ins
    {0x5300, 0x532E, 0x9300, 0},               // . Del
    {}, {}, {},                                // SysRq, none, the 102nd key
    fkey(0x85, 0x87, 0x89, 0x8B), fkey(0x86, 0x88, 0x8A, 0x8C),  // F11, F12
}};
static_assert(kKeys[0x53].normal == 0x5300 && kKeys[0x58].normal == 0x8600, "one row per make code");

// The grey keys of the enhanced keyboard store 0xE0 where the keypad's have none.
struct GreyKey {
  std::uint8_t make;
  KeyWords words;
};
constexpr GreyKey kGreyKeys[] = {
    {0x1C, {0xE00D, 0xE00D, 0xE00A, 0xA600}},  // keypad Enter
    {0x35, {0xE02F, 0xE02F, 0x9500, 0xA400}},  // keypad /
    {0x47, {0x47E0, 0x47E0, 0x77E0, 0x9700}},  // Home
    {0x48, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},  // Up
    {0x49, {0x49E0, 0x49E0, 0x84E0, 0x9900}},  // PgUp
    {0x4B, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},  // Left
    {0x4D, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},  // Right
    {0x4F, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},  // End
    {0x50, {0x50E0, 0x50E0, 0x91E0, 0xA000}},  // Down
    {0x51, {0x51E0, 0x51E0, 0x76E0, 0xA100}},  // PgDn
    {0x52, {0x52E0, 0x52E0, 0x92E0, 0xA200}},  // Insert
    {0x53, {0x53E0, 0x53E0, 0x93E0, 0xA300}},  // Delete
};

}  // namespace

const KeyWords* key_words(std::uint8_t make, bool grey) {
  if (grey) {
    for (const GreyKey& k : kGreyKeys)
      if (k.make == make) return &k.words;
    return nullptr;
  }
  if (make >= kCodes || kKeys[make].normal == 0) return nullptr;
  return &kKeys[make];
}

bool is_letter(std::uint8_t make) {
  const KeyWords* w = key_words(make, false);
  if (!w) return false;
  char c = char(w->normal);
  return c >= 'a' && c <= 'z';
}

bool is_keypad_digit(std::uint8_t make) { return make >= 0x47 && make <= 0x53 && make != 0x4A && make != 0x4E; }

}  // namespace pc

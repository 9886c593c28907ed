// The US layout as the keyboard BIOS stores keys: a word per key and shift state,
// scan code in the high byte, character in the low byte.
#pragma once
#include <cstdint>

namespace pc {

struct KeyWords {
  std::uint16_t normal, shift, ctrl, alt;  // 0: this combination stores nothing
};

// The words of a make code, without or with the grey prefix; nullptr for a key
// that stores nothing (shifts, locks, codes no key sends).
const KeyWords* key_words(std::uint8_t make, bool grey);

// Letters follow Caps Lock; the keypad's digits follow Num Lock.
bool is_letter(std::uint8_t make);
bool is_keypad_digit(std::uint8_t make);

}  // namespace pc

/*
 * Turns a key name such as `Ctrl+Shift+A` into modifier codes and one key code. The name is
 * lowercased, each part before a plus sign is looked up among the modifiers, and the rest is
 * looked up as a key, first in the table of named keys, then by its place in the keyboard rows. A
 * part that matches nothing makes the whole result nullopt.
 */
#include "host/core/keynames.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "pc/keyboard.h"

namespace host {

namespace {

struct Name {
  const char* name;
  std::uint16_t code;
};

constexpr std::uint16_t kCtrl = 0x1D;
constexpr Name kModifiers[] = {{"ctrl", kCtrl}, {"shift", 0x2A}, {"alt", 0x38}};

constexpr Name kKeys[] = {
    {"esc", 0x01},      {"enter", 0x1C},   {"space", 0x39},    {"tab", 0x0F},    {"backspace", 0x0E},
    {"up", 0xE048},     {"down", 0xE050},  {"left", 0xE04B},   {"right", 0xE04D}, {"home", 0xE047},
    {"end", 0xE04F},    {"pgup", 0xE049},  {"pgdn", 0xE051},   {"insert", 0xE052}, {"delete", 0xE053},
    {"kp0", 0x52},      {"kp1", 0x4F},     {"kp2", 0x50},      {"kp3", 0x51},    {"kp4", 0x4B},
    {"kp5", 0x4C},      {"kp6", 0x4D},     {"kp7", 0x47},      {"kp8", 0x48},    {"kp9", 0x49},
    {"f1", 0x3B},       {"f2", 0x3C},      {"f3", 0x3D},       {"f4", 0x3E},     {"f5", 0x3F},
    {"f6", 0x40},       {"f7", 0x41},      {"f8", 0x42},       {"f9", 0x43},     {"f10", 0x44},
    {"f11", 0x57},      {"f12", 0x58},
};

// The letters and digits by their rows on the keyboard, each row's first make code.
struct Row {
  const char* keys;
  std::uint8_t first;
};
// A key's code is its row's first code plus its place in the string: `e` is at place 2, so 0x10 +
// 2 = 0x12.
constexpr Row kRows[] = {{"1234567890", 0x02}, {"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};

std::optional<std::uint16_t> find(const Name* names, std::size_t n, const std::string& word) {
  for (std::size_t i = 0; i < n; ++i)
    if (word == names[i].name) return names[i].code;
  return std::nullopt;
}

std::optional<std::uint16_t> key_code(const std::string& word) {
  if (auto code = find(kKeys, std::size(kKeys), word)) return code;
  // Only the first character is looked up below, so without this test `qw` would pass as `q`.
  if (word.size() == 1)
    for (const Row& row : kRows)
      if (std::size_t at = std::string_view(row.keys).find(word[0]); at != std::string_view::npos)
        return std::uint16_t(row.first + at);
  return std::nullopt;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<KeyChord> parse_key(std::string_view name) {
  KeyChord chord{};
  std::string rest = lower(name);
  // Each pass cuts off the part up to the first plus: `ctrl+shift+a` leaves `shift+a`, then `a`.
  // An empty part, as in `ctrl++a`, is no modifier and fails.
  for (std::size_t plus; (plus = rest.find('+')) != std::string::npos; rest.erase(0, plus + 1)) {
    auto modifier = find(kModifiers, std::size(kModifiers), rest.substr(0, plus));
    if (!modifier) return std::nullopt;
    chord.modifiers.push_back(*modifier);
  }
  if (rest == "break") {  // only Ctrl makes the Pause key send Break
    if (std::find(chord.modifiers.begin(), chord.modifiers.end(), kCtrl) == chord.modifiers.end()) return std::nullopt;
    chord.code = pc::Keyboard::kBreak;
    return chord;
  }
  auto code = key_code(rest);
  if (!code) return std::nullopt;
  chord.code = *code;
  return chord;
}

}  // namespace host

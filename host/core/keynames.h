// Key names as the host's scripts and options write them ("Down", "Ctrl+Shift+A",
// "Ctrl+Break"), turned into the codes the keyboard sends.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

struct KeyChord {
  std::vector<std::uint16_t> modifiers;  // held around the key, in the order written
  std::uint16_t code;                    // make code, 0xE000 | make code for grey keys
};

// Names are case-insensitive; nullopt for a name no key has.
std::optional<KeyChord> parse_key(std::string_view name);

}  // namespace host

/*
 * Checks parse_key, which turns a key's name, with modifiers joined to it by +, into a make code
 * and a list of modifier codes. Names that parse are compared code by code; the others must give
 * an empty optional. Letter case makes no difference: enter, SPACE and kp2 all parse.
 */
#include <gtest/gtest.h>

#include "host/core/keynames.h"

namespace host {
namespace {

TEST(KeyNames, NamesGiveMakeCodesAndModifiers) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> modifiers;
    std::uint16_t code;
  } cases[] = {
      {"Esc", {}, 0x01},          {"enter", {}, 0x1C},        {"SPACE", {}, 0x39},
      {"Tab", {}, 0x0F},          {"Backspace", {}, 0x0E},    {"Up", {}, 0xE048},
      {"Down", {}, 0xE050},       {"Left", {}, 0xE04B},       {"Right", {}, 0xE04D},
      {"Home", {}, 0xE047},       {"End", {}, 0xE04F},        {"PgUp", {}, 0xE049},
      {"PgDn", {}, 0xE051},       {"Insert", {}, 0xE052},     {"Delete", {}, 0xE053},
      {"KP0", {}, 0x52},          {"kp2", {}, 0x50},          {"KP7", {}, 0x47},
      {"KP9", {}, 0x49},          {"F1", {}, 0x3B},           {"F10", {}, 0x44},
      {"F11", {}, 0x57},          {"F12", {}, 0x58},          {"A", {}, 0x1E},
      {"q", {}, 0x10},            {"M", {}, 0x32},            {"Z", {}, 0x2C},
      {"L", {}, 0x26},            {"1", {}, 0x02},            {"0", {}, 0x0B},
      {"Ctrl+A", {0x1D}, 0x1E},   {"shift+f1", {0x2A}, 0x3B}, {"Alt+X", {0x38}, 0x2D},
      {"Ctrl+Shift+A", {0x1D, 0x2A}, 0x1E},
      {"Ctrl+Break", {0x1D}, 0xE046}, {"Alt+Ctrl+Break", {0x38, 0x1D}, 0xE046},
  };
  for (const Case& c : cases) {
    std::optional<KeyChord> k = parse_key(c.name);
    // Stops the test here, since the lines below dereference k.
    ASSERT_TRUE(k) << c.name;
    // Modifiers stay in written order: Alt+Ctrl+Break gives 0x38, then 0x1D.
    EXPECT_EQ(k->modifiers, c.modifiers) << c.name;
    EXPECT_EQ(k->code, c.code) << c.name;
  }
}

TEST(KeyNames, UnknownNamesAreRefused) {
  // Break is refused alone and with Shift, though Ctrl+Break parses above.
  for (const char* name : {"", "Escape", "F13", "KP10", "Break", "Shift+Break", "Meta+A", "Ctrl+", "+A", "AB", "-"})
    EXPECT_FALSE(parse_key(name)) << name;
}

}  // namespace
}  // namespace host

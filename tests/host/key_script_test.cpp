/*
 * Checks the parser that turns a key script such as 2.5:A into timed key events. One table pairs
 * scripts with the exact events they give, compared as whole lists so that order counts too; the
 * other holds scripts that must throw host::ScriptError.
 */
#include "host/core/key_script.h"

#include <gtest/gtest.h>

#include "pc/vga.h"

namespace {

using host::KeyEvent;
constexpr pc::Time kS = pc::kSecond, kMs = pc::kMillisecond;
// Down and keypad 2 share the low byte 0x50, so a lost 0xE0 prefix would show.
constexpr std::uint16_t kA = 0x1E, kCtrl = 0x1D, kShift = 0x2A, kDown = 0xE050, kKp2 = 0x50, kEsc = 0x01;

TEST(KeyScript, Entries) {
  struct Case {
    const char* script;
    std::vector<KeyEvent> events;
  };
  // A plain entry is a press and a release 50 ms later; + or - before the key gives one of the two
  // alone.
  const Case cases[] = {
      {"", {}},
      {"2.5:A", {{2500 * kMs, kA, true}, {2550 * kMs, kA, false}}},
      {"0:Esc", {{0, kEsc, true}, {50 * kMs, kEsc, false}}},
      // a frame's moment is the end of its display
      {"175f:Down", {{pc::Vga::frame_end(175), kDown, true}, {pc::Vga::frame_end(175) + 50 * kMs, kDown, false}}},
      {"1:+KP2,3:-KP2", {{kS, kKp2, true}, {3 * kS, kKp2, false}}},
      // modifiers go down first and up last
      {"1:Ctrl+Shift+A",
       {{kS, kCtrl, true}, {kS, kShift, true}, {kS, kA, true},
        {kS + 50 * kMs, kA, false}, {kS + 50 * kMs, kShift, false}, {kS + 50 * kMs, kCtrl, false}}},
      // sorted by time, events of one moment in script order
      {"2:-A, 1:+A,,1:Esc", {{kS, kA, true}, {kS, kEsc, true}, {kS + 50 * kMs, kEsc, false}, {2 * kS, kA, false}}},
      {"0.000000000001:A", {{1, kA, true}, {1 + 50 * kMs, kA, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(host::parse_key_script(c.script), c.events) << c.script;
}

TEST(KeyScript, BadEntriesAreNamed) {
  // The last time has thirteen decimals, one more than the shortest accepted above, which is a
  // pc::Time of 1.
  const char* const cases[] = {"A", "1:", "1:Foo", "x:A", "1f:", "0f:A", "-1:A", "1:+", "1:++A", "1.2.3:A",
                               "1:A,2", "1s:A", ":A", "0.0000000000001:A"};
  for (const char* script : cases) {
    try {
      host::parse_key_script(script);
      ADD_FAILURE() << "accepted " << script;
    } catch (const host::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find("bad key event"), std::string::npos) << e.what();
    }
  }
}

}  // namespace

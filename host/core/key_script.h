// Scripted key events: "WHEN:KEY" (press, release 50 ms later), "WHEN:+KEY" (press and
// hold, so typematic repeat follows), "WHEN:-KEY" (release), separated by commas.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "pc/types.h"

namespace pc {
class Machine;
}

namespace host {

// One change of one key on the keyboard: the scan code (0xE0xx for grey keys) goes
// down or up at `time`.
struct KeyEvent {
  pc::Time time;
  std::uint16_t code;
  bool down;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct ScriptError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

constexpr pc::Time kTapLength = 50 * pc::kMillisecond;

// The script's key changes in time order (events of one moment in script order;
// modifiers go down before their key and up after it). Throws ScriptError naming the
// entry it could not read. Blanks and line ends separate entries as commas do.
std::vector<KeyEvent> parse_key_script(std::string_view script);

// Plays the events on the machine's keyboard, each `after` later than its time, from a
// timer of its own.
void play_keys(pc::Machine& m, std::vector<KeyEvent> events, pc::Time after = 0);

}  // namespace host

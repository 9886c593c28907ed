// A moment of a run as the user names it: seconds of emulated time ("2.5"), a
// displayed-frame number ("175f"), or the end of the run ("exit", where allowed).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/types.h"

namespace host {

struct When {
  enum Kind { kSeconds, kFrame, kExit } kind = kSeconds;
  pc::Time time = 0;         // kSeconds: emulated time since start
  std::uint64_t frame = 0;   // kFrame: displayed-frame number, from 1
  friend bool operator==(const When&, const When&) = default;
};

std::optional<When> parse_when(std::string_view text, bool exit_allowed = false);

// The emulated time of the moment: a frame's moment is the end of its display.
pc::Time when_time(const When& w);

// The displayed frame a moment shows: the last one whose display ended by then
// (the first frame for moments before it).
std::uint64_t frame_shown_at(const When& w);

}  // namespace host

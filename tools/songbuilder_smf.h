// Writing the chunks of a Standard MIDI File.
#pragma once
#include <cstdint>
#include <vector>

namespace tools::smf {

// One event of a track. `bytes` is a channel message (status and data) or a meta event
// (0xFF, type, data: the writer adds the length). At one tick, events go out in the
// order of `rank`, then in the order they were added.
struct Event {
  int tick;
  int rank;
  std::vector<std::uint8_t> bytes;
};

enum Rank { kNoteOff = 0, kSetup = 1, kNoteOn = 2 };

std::vector<std::uint8_t> header_chunk(int format, int tracks, int division);
// The events with delta times and running status, then the end of track at `end_tick`.
std::vector<std::uint8_t> track_chunk(std::vector<Event> events, int end_tick);

}  // namespace tools::smf

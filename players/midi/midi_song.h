// Reading a Standard MIDI File in place in the PC's memory: the header, the track
// chunks and their events in time order. Every read is bounded by its chunk's length
// and by kSongLimit bytes from the song's start; a track that breaks either bound, or
// holds something that is not an event, stops there.
#pragma once
#include <cstdint>

namespace midi {

constexpr int kMaxTracks = 64;
constexpr std::uint32_t kSongLimit = 0x10000;
constexpr std::uint64_t kNoTick = ~std::uint64_t(0);

enum class TrackState : std::uint8_t { Playing, Ended, Stopped };

struct Track {
  std::uint32_t pos = 0, end = 0;  // offsets from the song's start
  std::uint64_t tick = 0;          // when its next event is due
  std::uint8_t running = 0;        // the running status
  TrackState state = TrackState::Stopped;
};

struct Song {
  std::uint32_t base = 0;  // linear address of the first byte
  std::uint16_t format = 0, tracks = 0, division = 0;
  Track track[kMaxTracks];
};

enum class EventKind : std::uint8_t { Channel, Tempo, SysEx, Meta, End, Stop };

struct Event {
  std::uint64_t tick = 0;
  int track = 0;
  EventKind kind = EventKind::Stop;
  std::uint8_t status = 0, data1 = 0, data2 = 0;  // a channel message
  std::uint32_t tempo = 0;                        // microseconds per quarter note
};

// Reads the header and finds the tracks; false (and nothing to play) for a bad header.
bool OpenSong(std::uint32_t base, Song& song);
// The tick of the next event of any playing track, or kNoTick when all have ended.
std::uint64_t NextTick(const Song& song);
// Takes the next event in time order (at equal ticks the earlier track first).
// Returns false when no track is playing.
bool ReadEvent(Song& song, Event& ev);

}  // namespace midi

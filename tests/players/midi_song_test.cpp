/*
 * Places small MIDI files in the emulated PC's memory, opens them there and compares what the
 * reader gives back with lists written out by hand. The table tests share one helper that turns a
 * song into text, so a single comparison covers event order, ticks, payloads and the tracks' final
 * states. Another test fills the memory behind a track with valid events to find out where reading
 * ends. The clock test needs no machine: it converts ticks to timer counts as the tempo changes.
 */
#include "players/midi/midi_song.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/program.h"
#include "players/midi/midi_clock.h"
#include "smf_bytes.h"

namespace {

using smf_bytes::Bytes;
using smf_bytes::Cat;
using smf_bytes::kEnd;
using smf_bytes::Chunk;
using smf_bytes::Song;

constexpr pc::FarPtr kAt{0x2000, 0};

// Every event of a song as "tick track what", and the tracks' final states.
std::vector<std::string> Events(pc::Machine& m, const Bytes& file) {
  m.mem.write(kAt, file.data(), file.size());
  midi::Song song;
  if (!midi::OpenSong(kAt.linear(), song)) return {"rejected"};
  std::vector<std::string> out;
  char s[64];
  for (midi::Event ev; midi::ReadEvent(song, ev);) {
    // n is the length of the prefix, and the switch appends at s + n within the room left: "96 t0
    // " gives n = 6, leaving 58 bytes.
    int n = std::snprintf(s, sizeof s, "%llu t%d ", static_cast<unsigned long long>(ev.tick), ev.track);
    switch (ev.kind) {
      case midi::EventKind::Channel:
        std::snprintf(s + n, sizeof s - std::size_t(n), "%02X %02X %02X", ev.status, ev.data1, ev.data2);
        break;
      case midi::EventKind::Tempo: std::snprintf(s + n, sizeof s - std::size_t(n), "tempo %u", ev.tempo); break;
      case midi::EventKind::SysEx: std::snprintf(s + n, sizeof s - std::size_t(n), "sysex"); break;
      case midi::EventKind::Meta: std::snprintf(s + n, sizeof s - std::size_t(n), "meta"); break;
      case midi::EventKind::End: std::snprintf(s + n, sizeof s - std::size_t(n), "end"); break;
      case midi::EventKind::Stop: std::snprintf(s + n, sizeof s - std::size_t(n), "stop"); break;
    }
    out.push_back(s);
  }
  // A track can stop without an event of its own, as when its delta time is malformed and there is
  // no tick to report. The states are therefore read separately, once ReadEvent has returned
  // false.
  for (int i = 0; i < song.tracks; ++i)
    if (song.track[i].state == midi::TrackState::Stopped) out.push_back("t" + std::to_string(i) + " stopped");
  return out;
}

struct Case {
  const char* what;
  Bytes file;
  std::vector<std::string> events;
};

TEST(MidiSong, ReadsEventsInTimeOrder) {
  // Delta times hold seven bits a byte, high part first: 83 00 is 3 * 128 = 384 and 81 40 is 128 +
  // 64 = 192. In the first case 60 3E 50 has no status byte, so 90 carries over to tick 96; later
  // 10 3C reuses C1 at 96 + 16 = 112. A message with one data byte must report its second as 00.
  const Case cases[] = {
      {"running status, across one-byte messages too",
       Song(0, 96, {Cat({{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3E, 0x50, 0x00, 0xC1, 0x05, 0x10, 0x3C}, kEnd})}),
       {"0 t0 90 3C 64", "96 t0 90 3E 50", "96 t0 C1 05 00", "112 t0 C1 3C 00", "112 t0 end"}},
      {"tempo change mid-song, sysex and other meta events passed over",
       Song(0, 96, {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7, 0x83, 0x00, 0xFF,
                     0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xFF, 0x2F, 0x00}}),
       {"0 t0 tempo 500000", "0 t0 sysex", "384 t0 tempo 250000", "384 t0 meta", "384 t0 end"}},
      {"tracks merged, ties to the earlier track, the song goes on to the last end",
       Song(1, 96, {Cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x81, 0x40, 0xFF, 0x2F, 0x00}}),
                    Cat({{0x60, 0x99, 0x24, 0x7F, 0x30, 0x89, 0x24, 0x00}, kEnd})}),
       {"0 t0 tempo 500000", "96 t1 99 24 7F", "144 t1 89 24 00", "144 t1 end", "192 t0 end"}},
      {"the longest legal delta time",
       Song(0, 96, {{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}}), {"268435455 t0 end"}},
      {"other chunk types are passed over",
       Cat({Chunk("MThd", {0, 0, 0, 1, 0, 96}), Chunk("XFIH", {1, 2, 3}), Chunk("MTrk", kEnd)}), {"0 t0 end"}},
  };
  for (const Case& c : cases) {
    // A new machine for each case keeps the bytes of a longer file from lying behind a shorter
    // one.
    pc::Machine m;
    pc::Run run{m};
    EXPECT_EQ(Events(m, c.file), c.events) << c.what;
  }
}

TEST(MidiSong, MalformedInputStopsTheTrackOrTheSong) {
  // The length of 4 covers the format (0) and the track count (1) but leaves no room for the
  // division.
  Bytes header_too_short = {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1};
  // Three outcomes are told apart. A bad header rejects the song. A bad event gives "stop" at its
  // tick and then stops the track. A bad delta time, a chunk that runs out between events or a
  // missing chunk stops the track with no event, since no tick was read.
  const Case cases[] = {
      {"not a MIDI file", Cat({Chunk("RIFF", {0, 0, 0, 1, 0, 96}), Chunk("MTrk", kEnd)}), {"rejected"}},
      {"header too short", header_too_short, {"rejected"}},
      {"format 2", Song(2, 96, {kEnd}), {"rejected"}},
      {"no tracks", Song(1, 96, {}), {"rejected"}},
      {"division 0", Song(0, 0, {kEnd}), {"rejected"}},
      {"more tracks promised than present", Cat({Chunk("MThd", {0, 1, 0, 2, 0, 96}), Chunk("MTrk", kEnd)}),
       {"0 t0 end", "t1 stopped"}},
      {"truncated event", Song(0, 96, {{0x00, 0x90, 0x3C}}), {"0 t0 stop", "t0 stopped"}},
      {"data with no status", Song(0, 96, {{0x00, 0x3C, 0x40}}), {"0 t0 stop", "t0 stopped"}},
      {"a status byte where data belongs", Song(0, 96, {{0x00, 0x90, 0x3C, 0x90, 0x00}}), {"0 t0 stop", "t0 stopped"}},
      {"meta event longer than its chunk", Song(0, 96, {{0x00, 0xFF, 0x01, 0x40, 'x'}}), {"0 t0 stop", "t0 stopped"}},
      {"sysex longer than its chunk", Song(0, 96, {{0x00, 0xF0, 0x7F, 0xF7}}), {"0 t0 stop", "t0 stopped"}},
      {"delta time of five bytes", Song(0, 96, {{0x81, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00}}), {"t0 stopped"}},
      {"track chunk ends without end of track", Song(0, 96, {{0x00, 0x90, 0x3C, 0x40}}),
       {"0 t0 90 3C 40", "t0 stopped"}},
      {"a system message that has no place in a file", Song(0, 96, {{0x00, 0xF8}}), {"0 t0 stop", "t0 stopped"}},
  };
  for (const Case& c : cases) {
    pc::Machine m;
    pc::Run run{m};
    EXPECT_EQ(Events(m, c.file), c.events) << c.what;
  }
}

TEST(MidiSong, ReadsNoFurtherThan64KiBFromTheStart) {
  // A track that claims a megabyte and runs on through memory full of text events.
  pc::Machine m;
  pc::Run run{m};
  // The track's length field is 0x00100000, a megabyte. The two chunk headers and the six header
  // bytes make 22 bytes in all, so the text events start at offset 22.
  Bytes head = Cat({Chunk("MThd", {0, 0, 0, 1, 0, 96}), {'M', 'T', 'r', 'k', 0x00, 0x10, 0x00, 0x00}});
  const std::uint8_t text[4] = {0x00, 0xFF, 0x01, 0x00};
  for (std::uint32_t off = std::uint32_t(head.size()); off < 0x30000; off += 4)
    for (int i = 0; i < 4; ++i) m.mem.at(kAt.linear() + off + std::uint32_t(i)) = text[i];
  m.mem.write(kAt, head.data(), head.size());
  midi::Song song;
  ASSERT_TRUE(midi::OpenSong(kAt.linear(), song));
  // The end is an offset from the song's start, cut down from the claimed megabyte to the limit.
  EXPECT_EQ(song.track[0].end, midi::kSongLimit);
  // With a limit of 65536, (65536 - 22) / 4 gives 16378 whole events and two bytes over; the Stop
  // event for the cut one makes 16379.
  int events = 0;
  for (midi::Event ev; midi::ReadEvent(song, ev);) {
    ++events;
    ASSERT_LE(song.track[0].pos, midi::kSongLimit);
  }
  EXPECT_EQ(song.track[0].state, midi::TrackState::Stopped);
  // every whole text event before the limit, then the one cut off there stops the track
  EXPECT_EQ(events, int((midi::kSongLimit - head.size()) / 4) + 1);
}

TEST(MidiClock, FollowsTheTempoMap) {
  // 96 ticks a quarter: 500000 us to tick 96, then 250000 us.
  midi::SongClock c = midi::StartClock(96);
  // No tempo has been set yet, so this also checks the default of 500000 us a quarter.
  EXPECT_EQ(midi::ClockAt(c, 96), midi::kTimerHz / 2);
  midi::SetTempo(c, 96, 250000);
  // A tempo change must not move the time of its own tick; it counts from there on. The next 384
  // ticks are four quarters of 250000 us, one second more.
  EXPECT_EQ(midi::ClockAt(c, 96), midi::kTimerHz / 2);
  EXPECT_EQ(midi::ClockAt(c, 96 + 384), midi::kTimerHz / 2 + midi::kTimerHz);
  // 25 frames of 40 ticks: a millisecond a tick, tempo or not.
  midi::SongClock smpte = midi::StartClock(std::uint16_t(0xE728));
  // In 0xE728 the high byte is -25 as a signed number and the low byte is 40, so 25 * 40 = 1000
  // ticks make a second and this tempo must change nothing.
  midi::SetTempo(smpte, 0, 100000);
  EXPECT_EQ(midi::ClockAt(smpte, 1000), midi::kTimerHz);
  // the longest song in ticks still counts without overflow
  EXPECT_EQ(midi::ClockAt(midi::StartClock(1), 0xFFFFFFFFull), 0xFFFFFFFFull * midi::kTimerHz / 2);
}

}  // namespace

// The song builder: note names, chords, durations, drum grids, the bytes it writes and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tests/tools/smf_reader.h"
#include "tools/songbuilder.h"

namespace {

// Middle C is C4 = 60, twelve keys an octave, which puts C-1 at 0. Accidentals may cross the
// octave: B#3 is 59 + 1 = 60 and Cb4 is 60 - 1 = 59. G9 is the last key at 127, so G#9 is refused
// as 128, and C10 would be 132.
TEST(SongBuilder, NoteNames) {
  const std::pair<const char*, int> kCases[] = {{"C4", 60}, {"A4", 69}, {"F#2", 42}, {"Bb3", 58},
                                                {"C-1", 0}, {"G9", 127}, {"B#3", 60}, {"Cb4", 59}};
  for (auto [name, key] : kCases) EXPECT_EQ(tools::note_number(name), key) << name;
  for (const char* bad : {"H4", "C", "C10", "G#9", "c4", "C4x", ""}) EXPECT_FALSE(tools::note_number(bad)) << bad;
}

// The octave is the root's, and the other notes rise from it without wrapping: Am in octave 3 is
// 57, 57 + 3 and 57 + 7, which ends in octave 4. The 5 in A5 is part of the chord symbol, not an
// octave: root and fifth, 45 and 52.
TEST(SongBuilder, ChordSymbols) {
  using V = std::vector<int>;
  const std::tuple<const char*, int, V> kCases[] = {
      {"Am", 3, {57, 60, 64}},   {"C", 4, {60, 64, 67}},       {"G7", 3, {55, 59, 62, 65}},
      {"F#m7", 3, {54, 57, 61, 64}}, {"Bbmaj7", 3, {58, 62, 65, 69}}, {"Dsus4", 4, {62, 67, 69}},
      {"A5", 2, {45, 52}},       {"Edim", 4, {64, 67, 70}},
  };
  for (const auto& [symbol, octave, notes] : kCases) EXPECT_EQ(tools::chord_notes(symbol, octave), notes) << symbol;
  for (const char* bad : {"Amaj", "X", "Cm13", ""}) EXPECT_FALSE(tools::chord_notes(bad, 4)) << bad;
}

// With 96 ticks a quarter, a dot adds half (96 + 48 = 144), a 3 makes a triplet (48 * 2 / 3 = 32),
// a plus sign joins two lengths (192 + 48 = 240) and a bare number is ticks. A second dot or a
// plus sign with one side empty is refused.
TEST(SongBuilder, Durations) {
  const std::pair<const char*, int> kCases[] = {{"w", 384}, {"h", 192}, {"q", 96},  {"e", 48},     {"s", 24},
                                                {"x", 12},  {"q.", 144}, {"e3", 32}, {"h+e", 240}, {"614", 614}};
  for (auto [text, ticks] : kCases) EXPECT_EQ(tools::duration_ticks(text, 96), ticks) << text;
  for (const char* bad : {"", "z", "q..", "q+", "+q", "e4"}) EXPECT_FALSE(tools::duration_ticks(bad, 96)) << bad;
}

const char kHead[] = "division 96\ntempo 500000\nmeter 4/4\ntracks 3\nsection A 1\n";

// A two-track song: the bytes of its part track, after the track header.
std::vector<std::uint8_t> PartBytes(const std::string& body) {
  std::vector<std::uint8_t> f = tools::build_song(std::string(kHead) + body);
  // Skips the MThd chunk: 8 bytes of name and length, then 6 of data.
  std::size_t at = 14;
  at += 8 + (std::size_t(f[at + 6]) << 8 | f[at + 7]);  // the tempo track
  // Takes only the low two of the four length bytes, so it holds for tracks below 65536 bytes.
  std::size_t length = std::size_t(f[at + 6]) << 8 | f[at + 7];
  return std::vector<std::uint8_t>(f.begin() + long(at) + 8, f.begin() + long(at + 8 + length));
}

// The events fall at ticks 0, 96, 192, 288 and 384, hence the four deltas of 0x60: a gate of 50
// sounds 96 of a half note's 192 ticks. After the first 0x91 no status byte is repeated, because
// note-offs are written as note-ons of velocity 0.
TEST(SongBuilder, WritesNotesWithRunningStatusAndNoteOffsFirst) {
  std::vector<std::uint8_t> part = PartBytes(
      "pattern p\n v80 g50 C4 h C4+E4 h\nend\n"
      "track 1 \"P\" channel 2 program 5 volume 90\n A: p\nend\n");
  std::vector<std::uint8_t> want = {
      0x00, 0xFF, 0x03, 0x01, 'P',  // name
      0x00, 0xC1, 0x04,             // program 5
      0x00, 0xB1, 0x07, 90,         // volume
      0x00, 0x91, 60, 80,           // C4 on
      0x60, 60, 0,                  // off after half its half note
      0x60, 60, 80, 0x00, 64, 80,   // the chord on at the half bar
      0x60, 60, 0, 0x00, 64, 0,     // both off
      0x60, 0xFF, 0x2F, 0x00,       // the end of the bar
  };
  EXPECT_EQ(part, want);
}

// The grid has 16 cells of 24 ticks; the space and the bar sign take no cell. Hits in cells 0, 4
// and 8 land on ticks 0, 96 and 192. The reader drops the velocity, so X, o and x look alike here.
TEST(SongBuilder, DrumGridsOnChannelTen) {
  std::vector<std::uint8_t> f = tools::build_song(std::string(kHead) +
                                                  "drums d s\n kick X...o... x...|....\nend\n"
                                                  "track 2 \"D\" channel 10\n A: d\nend\n");
  smf_check::FileSummary s = smf_check::read(f);
  ASSERT_EQ(s.tracks, 3);
  // Track 1 has no block in the score, yet it is written, without channel events.
  EXPECT_TRUE(s.track[1].channels.empty());
  EXPECT_TRUE(s.track[2].programs.empty()) << "percussion takes no program";
  EXPECT_EQ(s.track[2].note_ons, (std::vector<std::pair<long, int>>{{0, 9 * 128 + 36}, {96, 9 * 128 + 36}, {192, 9 * 128 + 36}}));
  EXPECT_EQ(s.track[2].end, 384);
}

TEST(SongBuilder, TempoTrackEndsWhereTold) {
  smf_check::FileSummary s = smf_check::read(tools::build_song(std::string(kHead) + "tempo-end 262143\n"));
  EXPECT_EQ(s.track[0].end, 262143);
  // tempo-end moves the tempo track alone; a track without a part still ends with the section.
  EXPECT_EQ(s.track[1].end, 384);
  EXPECT_EQ(s.track[0].tempos, (std::vector<std::pair<long, long>>{{0, 500000}}));
}

// The line named is the one where the error shows: a note without a duration is reported at the
// end line after it, and a badly filled section at the track's A: line. There, q + h is 288 of 384
// ticks and p*2 is 768. The limit 268435455 is 2^28 - 1, the most a four-byte delta time holds.
// The octave 357913941 is chosen because (octave + 1) * 12 would wrap in 32 bits to 8, a valid
// key.
TEST(SongBuilder, ErrorsNameTheLine) {
  const std::pair<const char*, const char*> kCases[] = {
      {"pattern p\n C4 q C4 h\nend\ntrack 1 \"P\"\n A: p\nend\n", "line 10: the patterns do not fill section A"},
      {"pattern p\n C4 q. | C4\nend\n", "line 7: bar line inside a bar"},
      {"pattern p\n H4 w\nend\n", "line 7: 'H4' is not a note"},
      {"pattern p\n [Cx] w\nend\n", "line 7: unknown chord [Cx]"},
      {"pattern p\n C4\nend\n", "line 8: C4 has no duration"},
      {"drums d s\n kick x...\n snare x.\nend\n", "line 8: rows of one grid differ in length"},
      {"track 3 \"P\"\nend\n", "line 6: '3' is not a number from 1 to 2"},
      {"track 1 \"P\"\n B: p\nend\n", "line 7: 'B:' names no section"},
      {"pattern p\n C4 w\n", "the score ends inside a block"},
      // numbers past what a note, a duration or a MIDI file can hold are refused, not wrapped
      {"pattern p\n C357913941 w\nend\n", "line 7: 'C357913941' is not a note"},
      {"pattern p\n C4 268435456\nend\n", "line 7: '268435456' is not a duration"},
      {"pattern p\n C4 200000000+200000000\nend\n", "line 7: '200000000+200000000' is not a duration"},
      {"pattern p\n C4 200000000 C4 200000000\nend\n", "line 7: the pattern is longer than 268435455 ticks"},
      {"drums d 200000000\n kick xx\nend\n", "line 7: the grid is longer than 268435455 ticks"},
      {"pattern p\n C4 w\nend\ntrack 1 \"P\"\n A: p*2\nend\n", "line 10: the patterns overfill section A"},
  };
  for (auto [body, message] : kCases) {
    try {
      tools::build_song(std::string(kHead) + body);
      ADD_FAILURE() << "no error for: " << body;
    } catch (const std::runtime_error& e) {
      // Made a std::string because EXPECT_EQ on two char pointers would compare addresses, not
      // text.
      EXPECT_EQ(std::string(e.what()), message) << body;
    }
  }
}

// Bars of 122880 ticks: a long note keeps its gate (90 per cent of 122757120 ticks,
// computed without overflow), and a song past the MIDI file's reach is refused.
TEST(SongBuilder, LongSongs) {
  // A section of 999 bars is 122757120 ticks. Two make 245514240 and fit; the third brings
  // 368271360, so the error names its line, 7.
  const std::string head = "division 960\ntempo 500000\nmeter 32/1\ntracks 2\nsection A 999\n";
  try {
    tools::build_song(head + "section B 999\nsection C 999\n");
    ADD_FAILURE() << "no error for a song of 368 million ticks";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "line 7: the song is longer than 268435455 ticks");
  }
  std::vector<std::uint8_t> f = tools::build_song(head + "pattern p\n g90 C4 122757120\nend\ntrack 1 \"P\"\n A: p\nend\n");
  // Channel 1, C4, and the velocity a pattern gets when it sets none.
  const std::uint8_t kNoteOn[] = {0x90, 60, 96};
  auto on = std::search(f.begin(), f.end(), std::begin(kNoteOn), std::end(kNoteOn));
  ASSERT_NE(on, f.end());
  std::uint32_t delta = 0;
  auto at = on + 3;
  // Decodes the delta time that follows the note-on and leaves at on the first byte after it.
  // 122757120 * 90 does not fit 32 bits, so the expected 110481408 is worked out by dividing
  // first.
  do delta = delta << 7 | (*at & 0x7F);
  while (*at++ & 0x80);
  EXPECT_EQ(delta, 122757120u / 10 * 9) << "the note-off's delta time";
  EXPECT_EQ(at[0], 60);
  EXPECT_EQ(at[1], 0) << "its note-off, by running status";
}

}  // namespace

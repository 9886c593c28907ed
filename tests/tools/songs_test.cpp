// The three songs: rebuilt from their scores byte for byte, and of the shape the programs
// rely on; the players' test songs rebuilt too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/tools/smf_reader.h"
#include "text/asset_file.h"
#include "tools/songbuilder.h"

namespace {

const std::string kAssets = ASSETS_DIR;

struct SongShape {
  const char* name;          // path below assets/, without extension
  int tracks, division;
  long tempo;                // microseconds a quarter, set once at tick 0
  int note_tracks;           // tracks 1..note_tracks carry the instrument parts, the rest none
  long first_end;            // end of the tempo track
  long notes_end_by;         // every other track ends by this tick
  bool all_end_together;     // every track ends exactly at first_end
  double seconds_low, seconds_high;  // where the last instrument track ends
};

const SongShape kSongs[] = {
    {"textmenu/menusong", 17, 384, 524475, 10, 118272, 118272, true, 160.0, 163.0},
    {"snowfall/scrollersong", 17, 96, 375000, 9, 5376, 5376, true, 20.9, 21.1},
    {"snowfall/snowfallsong", 10, 192, 800000, 9, 262143, 38246, false, 157.0, 159.5},
};

std::vector<std::uint8_t> bytes(const std::string& path) {
  std::string s = tools::read_file(path);
  return {s.begin(), s.end()};
}

TEST(Songs, RebuildByteForByte) {
  for (const SongShape& song : kSongs) {
    std::string base = kAssets + "/" + song.name;
    EXPECT_EQ(tools::build_song(tools::read_file(base + ".score")), bytes(base + ".mid")) << song.name << " is stale";
  }
}

TEST(Songs, TestSongsRebuildByteForByte) {
  std::string base = std::string(TEST_SONGS_DIR) + "/twelve_voices";
  EXPECT_EQ(tools::build_song(tools::read_file(base + ".score")), bytes(base + ".mid")) << base << " is stale";
}

TEST(Songs, HaveTheirShape) {
  for (const SongShape& song : kSongs) {
    SCOPED_TRACE(song.name);
    smf_check::FileSummary f = smf_check::read(bytes(kAssets + "/" + song.name + ".mid"));
    EXPECT_EQ(f.format, 1);
    ASSERT_EQ(f.tracks, song.tracks);
    EXPECT_EQ(f.division, song.division);

    const smf_check::TrackSummary& first = f.track[0];
    EXPECT_EQ(first.tempos, (std::vector<std::pair<long, long>>{{0, song.tempo}}));
    EXPECT_TRUE(first.meter);
    EXPECT_FALSE(first.other_meta);
    EXPECT_TRUE(first.channels.empty());
    EXPECT_EQ(first.end, song.first_end);

    std::set<int> channels;
    long notes_end = 0;
    for (int t = 1; t < f.tracks; ++t) {
      const smf_check::TrackSummary& tr = f.track[std::size_t(t)];
      EXPECT_TRUE(tr.tempos.empty()) << "track " << t;
      EXPECT_EQ(!tr.note_ons.empty(), t <= song.note_tracks) << "track " << t;
      EXPECT_EQ(!tr.channels.empty(), t <= song.note_tracks) << "track " << t;
      EXPECT_LE(tr.end, song.notes_end_by) << "track " << t;
      if (song.all_end_together) {
        EXPECT_EQ(tr.end, song.first_end) << "track " << t;
      }
      channels.insert(tr.channels.begin(), tr.channels.end());
      for (auto [channel, program] : tr.programs) EXPECT_NE(channel, 10) << "track " << t;
      for (int ch : tr.channels)
        EXPECT_TRUE(ch == 10 || tr.programs.count(ch)) << "track " << t << " plays channel " << ch << " with no program";
      if (t <= song.note_tracks) notes_end = std::max(notes_end, tr.end);
    }
    EXPECT_TRUE(channels.count(10)) << "no percussion";
    EXPECT_GE(channels.size(), std::size_t(song.note_tracks)) << "parts share a channel";
    double seconds = double(notes_end) * double(song.tempo) / song.division / 1e6;
    EXPECT_GE(seconds, song.seconds_low);
    EXPECT_LE(seconds, song.seconds_high);
  }
}

// The most notes sounding at once, drums included: each takes one of the OPL2's voices.
int most_notes_at_once(const smf_check::FileSummary& f) {
  std::vector<std::pair<long, int>> changes;  // tick, +1 or -1; offs sort before ons
  for (const smf_check::TrackSummary& tr : f.track) {
    for (auto [tick, key] : tr.note_ons) changes.emplace_back(tick, +1);
    for (auto [tick, key] : tr.note_offs) changes.emplace_back(tick, -1);
  }
  std::sort(changes.begin(), changes.end());
  int now = 0, most = 0;
  for (auto [tick, step] : changes) most = std::max(most, now += step);
  return most;
}

TEST(Songs, NeverSoundMoreNotesThanTheOplHasVoices) {
  for (const SongShape& song : kSongs) {
    smf_check::FileSummary f = smf_check::read(bytes(kAssets + "/" + song.name + ".mid"));
    EXPECT_LE(most_notes_at_once(f), 9) << song.name;
  }
}

}  // namespace

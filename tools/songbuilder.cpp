// The score, one statement a line (a word that starts with '#' starts a comment):
//   division 384          ticks per quarter note
//   tempo 524475          microseconds per quarter note, set once at tick 0
//   meter 4/4             the time signature, written with the tempo
//   tracks 17             tracks in the file, the tempo track first; tracks not given hold
//                         no events
//   tempo-end 262143      where the tempo track ends (by default where the song ends)
//   section NAME 8        the song's sections in order, 8 bars long ("614 ticks" for a
//                         section that is not whole bars); every track ends with the last
//   pattern NAME          notes, until "end": tokens "v96" (velocity), "g90" (each note
//                         sounds 90 per cent of its length), "o3" (octave of chord roots),
//                         "|" (a bar line: checked to fall on a bar), and events, each
//                         followed by its duration: a note "C4", notes together "C4+E4+G4",
//                         a chord symbol "[Am7]" or a rest "r"
//   drums NAME s          a step grid with sixteenth steps, until "end": one row a drum,
//                         "kick x...x...": X accent, x normal, o soft, . nothing, | ignored
//   track 2 "Bass" channel 2 program 34 volume 100 pan 64 reverb 30 chorus 0
//                         then lines "SECTION: PATTERN*2 PATTERN", until "end": what the
//                         track plays in a section (whole, or not at all); GM program
//                         numbers count from 1
#include "tools/songbuilder.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "text/excerpt.h"
#include "tools/songbuilder_smf.h"
#include "text/text_lines.h"

namespace tools {
namespace {

// In a pattern the tick counts from the pattern's start; read_track_section shifts its copies to
// song time. The length is the sounding time, which the gate can make shorter than the written
// duration.
struct Note {
  int tick, length, key, velocity;
};

struct Pattern {
  int length = 0;
  std::vector<Note> notes;
};

struct Section {
  std::string name;
  int start, length;
};

struct Track {
  std::string name;
  int channel = 1;
  std::vector<std::pair<int, int>> controllers;  // number, value
  int program = 1;
  std::vector<Note> notes;
};

// A tempo_end of -1 means not given. Division, tempo and tracks stay 0 until read, which is how
// read_score knows they are missing.
struct Song {
  int division = 0, tempo = 0, meter_top = 4, meter_bottom = 4, tracks = 0, tempo_end = -1;
  std::vector<Section> sections;
  std::map<std::string, Pattern> patterns;
  std::map<int, Track> parts;
  // With division 384, 4/4 gives 1536 ticks and 3/4 gives 1152.
  int bar() const { return division * 4 * meter_top / meter_bottom; }
  int end() const { return sections.empty() ? 0 : sections.back().start + sections.back().length; }
};

[[noreturn]] void fail(const Line& line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line.number) + ": " + what);
}

// Only a '#' at the start of a word ends the line, so the sharp in "F#4" survives.
std::vector<std::string> words(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> out;
  for (std::string w; in >> w && w[0] != '#';) out.push_back(w);
  return out;
}

// The whole text must be used, so "12x" is refused. Text that stoi cannot read or that overflows
// sets used to 0, which matches no text with characters in it. An empty text reads as 0, so where
// one can arrive the callers ask for at least 1.
int number(const Line& line, const std::string& text, int low, int high) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < low || value > high)
    fail(line, "'" + excerpt(text) + "' is not a number from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

int duration(const Song& song, const Line& line, const std::string& text) {
  std::optional<int> ticks = duration_ticks(text, song.division);
  if (!ticks || *ticks <= 0) fail(line, "'" + excerpt(text) + "' is not a duration");
  return *ticks;
}

// The keys of one event: a note, notes joined by '+', a chord symbol or a rest (none).
std::vector<int> event_keys(const Line& line, const std::string& text, int octave) {
  // A rest has no keys, so the reader adds no note but still moves on by the duration.
  if (text == "r") return {};
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
    std::optional<std::vector<int>> chord = chord_notes(std::string_view(text).substr(1, text.size() - 2), octave);
    if (!chord) fail(line, "unknown chord " + excerpt(text));
    return *chord;
  }
  std::vector<int> keys;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, '+');) {
    std::optional<int> key = note_number(part);
    if (!key) fail(line, "'" + excerpt(part) + "' is not a note");
    keys.push_back(*key);
  }
  return keys;
}

// Velocity, gate, octave and a pending event carry over from line to line, so an event and its
// duration may stand on different lines. read_score starts a fresh reader for each pattern.
struct PatternReader {
  int velocity = 96, gate = 100, octave = 4;
  std::string pending;  // an event waiting for its duration

  void read(const Song& song, const Line& line, Pattern& p) {
    for (const std::string& w : words(line.text)) {
      // This test comes first because after an event the next word can only be its duration, even
      // if it looks like a setting or a bar line.
      if (!pending.empty()) {
        int ticks = duration(song, line, w);
        if (ticks > kMaxTicks - p.length) fail(line, "the pattern is longer than " + std::to_string(kMaxTicks) + " ticks");
        // At g90 a duration of 384 ticks sounds for 345. The product needs 64 bits for long
        // durations, and the least of 1 keeps a g0 note from ending on the tick where it starts.
        int sounding = std::max(1, int(std::int64_t(ticks) * gate / 100));
        for (int key : event_keys(line, pending, octave)) p.notes.push_back(Note{p.length, sounding, key, velocity});
        p.length += ticks;
        pending.clear();
      } else if (w == "|") {
        // The bar is never 0 here: read_score lets no pattern begin before the division is set,
        // and even division 24 in 1/32 gives 3 ticks.
        if (p.length % song.bar()) fail(line, "bar line inside a bar");
      } else if (w.size() > 1 && (w[0] == 'v' || w[0] == 'g' || w[0] == 'o') && std::isdigit(static_cast<unsigned char>(w[1]))) {
        int value = number(line, w.substr(1), 0, w[0] == 'g' ? 100 : w[0] == 'o' ? 9 : 127);
        (w[0] == 'v' ? velocity : w[0] == 'g' ? gate : octave) = value;
      } else {
        pending = w;
      }
    }
  }
};

void read_drum_row(const Line& line, int step, Pattern& p) {
  std::vector<std::string> w = words(line.text);
  if (w.size() < 2) fail(line, "a drum row is a drum name and its steps");
  std::optional<int> key = drum_key(w[0]);
  if (!key) fail(line, "unknown drum " + excerpt(w[0]));
  int at = 0;
  for (std::size_t i = 1; i < w.size(); ++i)
    for (char c : w[i]) {
      if (c == '|') continue;
      static constexpr std::string_view kMarks = ".oxX";
      std::size_t mark = kMarks.find(c);
      if (mark == std::string_view::npos) fail(line, "'" + excerpt(std::string(1, c)) + "' is not a step");
      if (step > kMaxTicks - at) fail(line, "the grid is longer than " + std::to_string(kMaxTicks) + " ticks");
      // The place in kMarks sets the velocity: 'o' is 61, 'x' 90 and 'X' 119. '.' has place 0 and
      // only advances the time.
      if (mark) p.notes.push_back(Note{at, step, *key, int(32 + 29 * mark)});
      at += step;
    }
  // A row that finds length 0 sets it; after that the rows must match it.
  if (p.length && at != p.length) fail(line, "rows of one grid differ in length");
  p.length = at;
}

void read_track_header(const Line& line, const std::vector<std::string>& w, Track& t) {
  if (w.size() < 3 || w[2].front() != '"') fail(line, "track NUMBER \"NAME\" ...");
  std::size_t i = 2;
  t.name = w[i].substr(1);
  // The name was split at blanks, so words are joined until one ends in a quote, and a run of
  // blanks becomes a single space. The empty test covers an opening quote that stands alone, where
  // back() has nothing to read.
  while (t.name.empty() || t.name.back() != '"') {
    if (++i == w.size()) fail(line, "the track's name has no closing quote");
    t.name += " " + w[i];
  }
  t.name.pop_back();
  static const std::map<std::string, int> kControllers = {{"volume", 7}, {"pan", 10}, {"reverb", 91}, {"chorus", 93}};
  for (++i; i < w.size(); i += 2) {
    if (i + 1 == w.size()) fail(line, excerpt(w[i]) + " needs a value");
    if (w[i] == "channel") {
      t.channel = number(line, w[i + 1], 1, 16);
    } else if (w[i] == "program") {
      t.program = number(line, w[i + 1], 1, 128);
    } else if (auto c = kControllers.find(w[i]); c != kControllers.end()) {
      t.controllers.emplace_back(c->second, number(line, w[i + 1], 0, 127));
    } else {
      fail(line, "unknown track setting " + excerpt(w[i]));
    }
  }
}

// One line covers one section from start to end, so a track is silent in sections it does not
// mention. Sections and patterns are looked up as the line is read and have to come before it in
// the score.
void read_track_section(const Song& song, const Line& line, Track& t) {
  std::vector<std::string> w = words(line.text);
  if (w.empty()) return;
  std::string name = w[0].substr(0, w[0].size() - 1);
  const Section* s = nullptr;
  for (const Section& candidate : song.sections)
    if (candidate.name == name && w[0].back() == ':') s = &candidate;
  if (!s) fail(line, "'" + excerpt(w[0]) + "' names no section");
  int at = s->start;
  for (std::size_t i = 1; i < w.size(); ++i) {
    std::size_t star = w[i].find('*');
    auto p = song.patterns.find(w[i].substr(0, star));
    if (p == song.patterns.end()) fail(line, "no pattern " + excerpt(w[i].substr(0, star)));
    int times = star == std::string::npos ? 1 : number(line, w[i].substr(star + 1), 1, 999);
    // In a section of 12288 ticks, "A*2 B" fits when A has 3072 and B 6144.
    for (int k = 0; k < times; ++k, at += p->second.length) {
      if (p->second.length > s->start + s->length - at) fail(line, "the patterns overfill section " + s->name);
      // n is a copy, so the pattern's own notes keep their ticks for the next use.
      for (Note n : p->second.notes) {
        n.tick += at;
        t.notes.push_back(n);
      }
    }
  }
  if (at != s->start + s->length) fail(line, "the patterns do not fill section " + s->name);
}

// Reads line by line with one open block at most: outside a block the first word picks a
// statement, inside it the lines go to that block's reader until "end". The pattern and track
// pointers stay good because a std::map does not move its elements when others are added.
Song read_score(std::string_view score) {
  Song song;
  enum class Block { kNone, kPattern, kDrums, kTrack } block = Block::kNone;
  Pattern* pattern = nullptr;
  Track* track = nullptr;
  PatternReader reader;
  int step = 0;
  for (const Line& line : split_lines(score)) {
    std::vector<std::string> w = words(line.text);
    if (w.empty()) continue;
    if (block != Block::kNone) {
      if (w[0] != "end") {
        if (block == Block::kPattern) reader.read(song, line, *pattern);
        if (block == Block::kDrums) read_drum_row(line, step, *pattern);
        if (block == Block::kTrack) read_track_section(song, line, *track);
        continue;
      }
      // An event at the end of a pattern would otherwise vanish, since its notes are added only
      // when a duration follows.
      if (block == Block::kPattern && !reader.pending.empty()) fail(line, excerpt(reader.pending) + " has no duration");
      block = Block::kNone;
      continue;
    }
    const std::string& key = w[0];
    if (key == "division" && w.size() == 2) {
      song.division = number(line, w[1], 24, 960);
    } else if (key == "tempo" && w.size() == 2) {
      // The upper limit is what the three bytes in tempo_track can hold.
      song.tempo = number(line, w[1], 1, 0xFFFFFF);
    } else if (key == "meter" && w.size() == 2 && w[1].find('/') != std::string::npos) {
      song.meter_top = number(line, w[1].substr(0, w[1].find('/')), 1, 32);
      song.meter_bottom = number(line, w[1].substr(w[1].find('/') + 1), 1, 32);
    } else if (key == "tracks" && w.size() == 2) {
      song.tracks = number(line, w[1], 1, 64);
    } else if (key == "tempo-end" && w.size() == 2) {
      song.tempo_end = number(line, w[1], 0, 0x0FFFFFFF);
    } else if (key == "section" && (w.size() == 3 || (w.size() == 4 && w[3] == "ticks"))) {
      if (!song.division) fail(line, "the division comes before the sections");
      // Bars are turned into ticks with the meter read so far, so a meter line belongs before the
      // sections and patterns it measures. Eight bars of 4/4 at division 384 are 12288 ticks.
      std::int64_t length = w.size() == 3 ? std::int64_t(number(line, w[2], 1, 999)) * song.bar()
                                          : number(line, w[2], 1, 0xFFFFFF);
      if (length > kMaxTicks - song.end()) fail(line, "the song is longer than " + std::to_string(kMaxTicks) + " ticks");
      // song.end() is taken before the new section is added, so it gives the end of the one
      // before, or 0 for the first.
      song.sections.push_back(Section{w[1], song.end(), int(length)});
    } else if ((key == "pattern" && w.size() == 2) || (key == "drums" && w.size() == 3)) {
      if (!song.division) fail(line, "the division comes before the patterns");
      if (song.patterns.count(w[1])) fail(line, "pattern " + excerpt(w[1]) + " is given twice");
      pattern = &song.patterns[w[1]];
      block = key == "pattern" ? Block::kPattern : Block::kDrums;
      reader = PatternReader{};
      if (key == "drums") step = duration(song, line, w[2]);
    } else if (key == "track" && w.size() >= 2) {
      // Track 0 is the tempo track. Until a tracks line is read the upper limit is -1 and every
      // number is refused.
      int n = number(line, w[1], 1, song.tracks - 1);
      if (song.parts.count(n)) fail(line, "track " + excerpt(w[1]) + " is given twice");
      track = &song.parts[n];
      read_track_header(line, w, *track);
      block = Block::kTrack;
    } else {
      fail(line, "cannot read '" + excerpt(line.text) + "'");
    }
  }
  if (block != Block::kNone) throw std::runtime_error("the score ends inside a block");
  if (!song.division || !song.tempo || !song.tracks || song.sections.empty())
    throw std::runtime_error("a score needs its division, tempo, tracks and sections");
  return song;
}

// The time signature stores its lower number as a power of two, so 4 becomes 2 and 8 becomes 3.
// The tempo goes out high byte first: 524475 is 08 00 BB.
std::vector<std::uint8_t> tempo_track(const Song& song) {
  int denominator_power = 0;
  while ((1 << denominator_power) < song.meter_bottom) ++denominator_power;
  std::uint32_t t = std::uint32_t(song.tempo);
  std::vector<smf::Event> events = {
      {0, smf::kSetup, {0xFF, 0x58, std::uint8_t(song.meter_top), std::uint8_t(denominator_power), 24, 8}},
      {0, smf::kSetup, {0xFF, 0x51, std::uint8_t(t >> 16), std::uint8_t(t >> 8), std::uint8_t(t)}},
  };
  return smf::track_chunk(events, song.tempo_end < 0 ? song.end() : song.tempo_end);
}

// The setup events stand at tick 0 with a rank before note on, so program and controllers are in
// place when the first note is struck.
std::vector<std::uint8_t> part_track(const Song& song, const Track& t) {
  std::uint8_t ch = std::uint8_t(t.channel - 1);
  std::vector<smf::Event> events;
  smf::Event name{0, smf::kSetup, {0xFF, 0x03}};
  name.bytes.insert(name.bytes.end(), t.name.begin(), t.name.end());
  events.push_back(name);
  // Channel 10, which is 9 here, is General MIDI's percussion channel, so the track's program is
  // not sent there.
  if (ch != 9) events.push_back({0, smf::kSetup, {std::uint8_t(0xC0 | ch), std::uint8_t(t.program - 1)}});
  for (auto [controller, value] : t.controllers)
    events.push_back({0, smf::kSetup, {std::uint8_t(0xB0 | ch), std::uint8_t(controller), std::uint8_t(value)}});
  for (const Note& n : t.notes) {
    std::uint8_t on = std::uint8_t(0x90 | ch), key = std::uint8_t(n.key);
    events.push_back({n.tick, smf::kNoteOn, {on, key, std::uint8_t(n.velocity)}});
    // A note on with velocity 0 ends the note and lets running status leave out the repeated
    // status byte. Its rank puts it ahead of a note on at the same tick, so a key repeated at full
    // gate is struck again and not cut off.
    events.push_back({n.tick + n.length, smf::kNoteOff, {on, key, 0}});
  }
  return smf::track_chunk(events, song.end());
}

}  // namespace

// The header's track count has to match the chunks that follow: the tempo track, then one for each
// further number, with an empty track where the score gives none.
std::vector<std::uint8_t> build_song(std::string_view score) {
  Song song = read_score(score);
  std::vector<std::uint8_t> out = smf::header_chunk(1, song.tracks, song.division);
  auto append = [&out](const std::vector<std::uint8_t>& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); };
  append(tempo_track(song));
  for (int n = 1; n < song.tracks; ++n) {
    auto part = song.parts.find(n);
    append(part == song.parts.end() ? smf::track_chunk({}, song.end()) : part_track(song, part->second));
  }
  return out;
}

}  // namespace tools

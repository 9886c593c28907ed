// Note names, chord symbols, durations and drum names of the score.
#include <charconv>
#include <string>

#include "tools/songbuilder.h"

namespace tools {
namespace {

// The whole text must be the number: "12x" and a number too large for an int give nothing. A minus
// sign is taken, which octave -1 needs; a plus sign is not.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The pitch class of a letter with its accidentals ("C" 0, "F#" 6, "Bb" 10), and what follows.
std::optional<std::pair<int, std::string_view>> pitch_class(std::string_view text) {
  static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.empty() || text[0] < 'A' || text[0] > 'G') return std::nullopt;
  int pc = kLetters[text[0] - 'A'];
  text.remove_prefix(1);
  // Accidentals may carry the class outside 0 to 11, and the octave sum absorbs that: "Cb4" is 60
  // - 1 = 59, "B#3" is 48 + 12 = 60.
  for (; !text.empty() && (text[0] == '#' || text[0] == 'b'); text.remove_prefix(1)) pc += text[0] == '#' ? 1 : -1;
  return std::make_pair(pc, text);
}

struct Quality {
  std::string_view name;
  std::vector<int> intervals;
};

// chord_notes compares the whole name, so the order does not matter and "m7" is not taken for "m".
// Intervals are semitones above the root; 14 is a ninth.
const Quality kQualities[] = {
    {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},     {"m7", {0, 3, 7, 10}},
    {"maj7", {0, 4, 7, 11}},  {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},     {"sus2", {0, 2, 7}},
    {"sus4", {0, 5, 7}},      {"dim", {0, 3, 6}},       {"aug", {0, 4, 8}},       {"add9", {0, 4, 7, 14}},
    {"madd9", {0, 3, 7, 14}}, {"9", {0, 4, 7, 10, 14}}, {"m9", {0, 3, 7, 10, 14}}, {"5", {0, 7}},
};

struct Drum {
  std::string_view name;
  int key;
};

const Drum kDrums[] = {
    {"kick", 36},   {"rim", 37},     {"snare", 38},    {"clap", 39},   {"tomlo", 45},  {"hat", 42},
    {"pedal", 44},  {"open", 46},    {"tommid", 47},   {"crash", 49},  {"tomhi", 50},  {"ride", 51},
    {"bell", 53},   {"tamb", 54},    {"splash", 55},   {"cowbell", 56}, {"crash2", 57}, {"cabasa", 69},
    {"maracas", 70}, {"claves", 75}, {"block", 76},    {"triangle", 81},
};

}  // namespace

std::optional<int> note_number(std::string_view name) {
  auto pc = pitch_class(name);
  // A bare "C" is refused: here the octave is part of the name.
  if (!pc || pc->second.empty()) return std::nullopt;
  std::optional<int> octave = whole_number(pc->second);
  if (!octave || *octave < -1 || *octave > 9) return std::nullopt;
  int note = (*octave + 1) * 12 + pc->first;
  // Octaves -1 and 9 reach past MIDI's keys: "Cb-1" gives -1 and "G#9" gives 128.
  if (note < 0 || note > 127) return std::nullopt;
  return note;
}

std::optional<std::vector<int>> chord_notes(std::string_view symbol, int octave) {
  auto pc = pitch_class(symbol);
  if (!pc) return std::nullopt;
  for (const Quality& q : kQualities) {
    if (q.name != pc->second) continue;
    std::vector<int> notes;
    for (int interval : q.intervals) {
      int note = (octave + 1) * 12 + pc->first + interval;
      // One note out of range drops the whole chord rather than thinning it.
      if (note < 0 || note > 127) return std::nullopt;
      notes.push_back(note);
    }
    return notes;
  }
  return std::nullopt;
}

std::optional<int> duration_ticks(std::string_view text, int division) {
  if (text.empty()) return std::nullopt;
  int total = 0;
  while (true) {
    std::string_view term = text.substr(0, text.find('+'));
    if (term.empty()) return std::nullopt;
    int ticks = 0;
    if (std::optional<int> n = whole_number(term)) {
      ticks = *n;
    } else {
      static constexpr std::string_view kNames = "whqesx";  // 4, 2, 1, 1/2, 1/4, 1/8 quarters
      std::size_t k = kNames.find(term[0]);
      if (k == std::string_view::npos) return std::nullopt;
      // The letter's place is the number of halvings: at division 384, w is 1536, q is 1536 >> 2 =
      // 384 and x is 48. A dot makes q 576; "e3" is 192 * 2 / 3 = 128.
      ticks = division * 4 >> k;
      std::string_view mark = term.substr(1);
      if (mark == ".") {
        ticks += ticks / 2;
      } else if (mark == "3") {
        ticks = ticks * 2 / 3;
      } else if (!mark.empty()) {
        return std::nullopt;
      }
    }
    if (ticks > kMaxTicks - total) return std::nullopt;
    total += ticks;
    // No '+' is left when the term is all the text. After a trailing '+' the text is empty, and
    // the next round refuses it.
    if (term.size() == text.size()) return total;
    text.remove_prefix(term.size() + 1);
  }
}

std::optional<int> drum_key(std::string_view name) {
  for (const Drum& d : kDrums)
    if (d.name == name) return d.key;
  // Names come first; a key number covers drums the table lacks.
  std::optional<int> key = whole_number(name);
  if (key && *key >= 0 && *key <= 127) return key;
  return std::nullopt;
}

}  // namespace tools

/*
 * Compiles a text score into a binary RAD module. Each line is parsed into a Score, with named
 * bars expanded into words that pattern lines then turn into cells of one channel. Names are
 * looked up at once, so instruments and bars must be defined above the pattern lines that use
 * them. After the last line, assemble checks the whole score and writes the header, instruments,
 * order list, pattern offset table and packed patterns in that order.
 */
#include "tools/rad_module.h"

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "text/excerpt.h"
#include "text/text_lines.h"

namespace tools {

namespace {

constexpr int kChannels = 9;
constexpr int kLines = 64;
constexpr int kPatterns = 32;
constexpr int kInstrumentBytes = 11;
constexpr std::uint8_t kVersion = 0x10;
constexpr std::uint8_t kHasDescription = 0x80;
constexpr std::uint8_t kKeyOff = 0x0F;
constexpr std::uint8_t kSetVolume = 0x0C;

// A volume is optional rather than zero by default, because volume 0 is a valid request and
// differs from giving none.
struct Cell {
  std::uint8_t note = 0;        // octave << 4 | note nibble, or kKeyOff; 0 = none
  std::uint8_t instrument = 0;  // 1-31, with a note only
  std::optional<std::uint8_t> volume;
};
using Pattern = std::array<std::array<Cell, kChannels>, kLines>;

struct Score {
  std::string title;
  int speed = 6;
  std::map<int, std::array<std::uint8_t, kInstrumentBytes>> instruments;
  std::map<std::string, int> instrument_names;
  std::map<std::string, std::vector<std::string>> bars;
  std::map<int, Pattern> patterns;
  std::vector<int> order;
};

// An error in one score line. It carries no line number; build_rad_module catches it and adds
// that. Errors from assemble concern the whole score and pass through as they are.
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int number(const std::string& word, int low, int high, const char* what) {
  std::size_t used = 0;
  // -1 lies below every lower bound used here, so an empty word, whose size equals `used` = 0,
  // still fails the range test.
  int v = -1;
  try {
    v = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first foreign character, so comparing `used` with the length refuses words
  // such as "12x".
  if (used != word.size() || v < low || v > high)
    throw Fault(std::string(what) + " must be " + std::to_string(low) + "-" + std::to_string(high) + ": \"" + excerpt(word) + "\"");
  return v;
}

// "[ a b ]*2 c" to "a b a b c".
std::vector<std::string> expand(const std::vector<std::string>& words, std::size_t& i, bool inside) {
  std::vector<std::string> out;
  while (i < words.size()) {
    const std::string& w = words[i++];
    if (w == "[") {
      // The index is shared by reference, so the inner call consumes the group up to its closing
      // word, and groups may nest: "[ a [ b ]*2 ]*2" gives a b b a b b.
      std::vector<std::string> group = expand(words, i, true);
      // The inner call returns just after stepping past "]*n", so the closing word is the one
      // before i; substr(2) leaves its count.
      const std::string& times = words[i - 1];
      int n = number(times.substr(2), 1, 64, "a repeat count");
      for (int k = 0; k < n; ++k) out.insert(out.end(), group.begin(), group.end());
    } else if (w.compare(0, 2, "]*") == 0) {
      if (!inside) throw Fault("\"]*n\" without \"[\"");
      return out;
    } else {
      out.push_back(w);
    }
  }
  if (inside) throw Fault("\"[\" without \"]*n\"");
  return out;
}

// Reads ".", "off" or a note such as "A-4v32": two characters of name, one octave digit and an
// optional volume of 0-64.
Cell parse_cell(const std::string& w, std::uint8_t instrument) {
  Cell c;
  if (w == ".") return c;
  if (w == "off") {
    c.note = kKeyOff;
    return c;
  }
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  int semitone = -1;
  for (int i = 0; i < 12; ++i)
    if (w.compare(0, 2, kNames[i]) == 0) semitone = i;
  if (semitone < 0 || w.size() < 3 || w[2] < '0' || w[2] > '8') throw Fault("not a cell: \"" + excerpt(w) + "\"");
  // C#0 gives 0x01 and C-1 gives 0x0C. C-0 would need octave -1 and is refused; C-8 still fits as
  // 0x7C, while C#8 does not.
  int octave = w[2] - '0';
  // the module counts from C#: its C is the top of the octave below
  int nibble = semitone == 0 ? 12 : semitone;
  if (semitone == 0) --octave;
  if (octave < 0 || octave > 7) throw Fault("note out of range: \"" + excerpt(w) + "\"");
  c.note = std::uint8_t(octave << 4 | nibble);
  c.instrument = instrument;
  if (w.size() > 3) {
    if (w[3] != 'v') throw Fault("not a cell: \"" + excerpt(w) + "\"");
    c.volume = std::uint8_t(number(w.substr(4), 0, 64, "a volume"));
  }
  return c;
}

void read_line(Score& s, const std::string& text) {
  std::istringstream in(text);
  std::string keyword;
  in >> keyword;
  if (keyword == "title") {
    std::getline(in >> std::ws, s.title);
  } else if (keyword == "speed") {
    std::string w;
    in >> w;
    s.speed = number(w, 1, 31, "the speed");
  } else if (keyword == "instrument") {
    std::string n, name;
    in >> n >> name;
    int num = number(n, 1, 31, "an instrument number");
    // Both number and name must be new, since patterns find an instrument by name and the module
    // stores it by number.
    if (name.empty() || s.instruments.count(num) || s.instrument_names.count(name))
      throw Fault("an instrument is defined twice or has no name");
    std::array<std::uint8_t, kInstrumentBytes> regs{};
    for (auto& r : regs) {
      std::string h;
      // The length and strspn tests demand exactly two hex digits, so the stoi below cannot fail
      // or exceed a byte.
      if (!(in >> h) || h.size() != 2 || std::strspn(h.c_str(), "0123456789abcdefABCDEF") != 2)
        throw Fault("an instrument has 11 hex bytes");
      r = std::uint8_t(std::stoi(h, nullptr, 16));
    }
    s.instruments[num] = regs;
    s.instrument_names[name] = num;
  } else if (keyword == "bar") {
    std::string name;
    in >> name;
    if (name.empty() || s.bars.count(name)) throw Fault("a bar is defined twice or has no name");
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::size_t i = 0;
    s.bars[name] = expand(words, i, false);
  } else if (keyword == "pattern") {
    std::string p, ch, inst;
    in >> p >> ch >> inst;
    int pattern = number(p, 0, kPatterns - 1, "a pattern number");
    int channel = number(ch, 0, kChannels - 1, "a channel");
    auto found = s.instrument_names.find(inst);
    if (found == s.instrument_names.end()) throw Fault("no instrument \"" + excerpt(inst) + "\"");
    // The pattern is created empty on first mention; later lines for other channels fill in the
    // same one.
    Pattern& pat = s.patterns[pattern];
    // The line count runs on across the bars, so two bars of 32 words fill the pattern. Lines that
    // the bars do not reach stay empty.
    int line = 0;
    std::string bar;
    while (in >> bar) {
      auto b = s.bars.find(bar);
      if (b == s.bars.end()) throw Fault("no bar \"" + excerpt(bar) + "\"");
      for (const std::string& w : b->second) {
        if (line == kLines) throw Fault("a pattern has 64 lines");
        pat[std::size_t(line++)][std::size_t(channel)] = parse_cell(w, std::uint8_t(found->second));
      }
    }
  } else if (keyword == "order") {
    // Several order lines add up to one list.
    std::string w;
    while (in >> w) s.order.push_back(number(w, 0, kPatterns - 1, "an order entry"));
  } else {
    throw Fault("unknown keyword \"" + excerpt(keyword) + "\"");
  }
}

// Packs a pattern, leaving out empty lines and empty channels; a pattern with no cells in use
// writes nothing, which assemble relies on.
void put_pattern(std::vector<std::uint8_t>& out, const Pattern& pat) {
  int last = kLines - 1;
  auto used = [&](int line) {
    for (const Cell& c : pat[std::size_t(line)])
      if (c.note || c.volume) return true;
    return false;
  };
  while (last >= 0 && !used(last)) --last;
  for (int line = 0; line <= last; ++line) {
    if (!used(line)) continue;
    // The top bit marks the last line stored, and below it likewise marks the last channel of a
    // line. Both must therefore be known before writing starts.
    out.push_back(std::uint8_t(line | (line == last ? 0x80 : 0)));
    int last_ch = kChannels - 1;
    // This needs no lower bound, because the line is known to hold at least one used cell.
    while (!pat[std::size_t(line)][std::size_t(last_ch)].note && !pat[std::size_t(line)][std::size_t(last_ch)].volume)
      --last_ch;
    for (int ch = 0; ch <= last_ch; ++ch) {
      const Cell& c = pat[std::size_t(line)][std::size_t(ch)];
      if (!c.note && !c.volume) continue;
      out.push_back(std::uint8_t(ch | (ch == last_ch ? 0x80 : 0)));
      // The instrument number takes five bits: bit 4 moves to the top of the note byte and the
      // rest to the high nibble of the next. Instrument 17 with a volume gives note | 0x80, then
      // 0x1C, then the volume.
      out.push_back(std::uint8_t(c.note | (c.instrument & 0x10) << 3));
      out.push_back(std::uint8_t((c.instrument & 0x0F) << 4 | (c.volume ? kSetVolume : 0)));
      if (c.volume) out.push_back(*c.volume);
    }
  }
}

std::vector<std::uint8_t> assemble(const Score& s) {
  if (s.order.empty()) throw std::runtime_error("the score has no order list");
  if (s.order.size() > 128) throw std::runtime_error("the order list has at most 128 entries");
  for (const auto& [num, pat] : s.patterns)
    for (const auto& line : pat)
      for (const Cell& c : line)
        if (c.instrument && !s.instruments.count(c.instrument)) throw std::runtime_error("an instrument is missing");
  static constexpr char kSignature[] = "RAD by REALiTY!!";
  // Copies the 16 characters without the string's terminating zero.
  std::vector<std::uint8_t> out(kSignature, kSignature + 16);
  out.push_back(kVersion);
  // The speed is at most 31 and so stays clear of the flag bit: speed 6 with a title gives 0x86.
  out.push_back(std::uint8_t((s.title.empty() ? 0 : kHasDescription) | s.speed));
  if (!s.title.empty()) {
    for (char ch : s.title) {
      // The title ends with a zero byte, so a zero inside it would cut it short; this test
      // excludes it with the other control characters.
      if (std::uint8_t(ch) < 0x20) throw std::runtime_error("the title holds a control character");
      out.push_back(std::uint8_t(ch));
    }
    out.push_back(0);
  }
  for (const auto& [num, regs] : s.instruments) {
    out.push_back(std::uint8_t(num));
    out.insert(out.end(), regs.begin(), regs.end());
  }
  // Zero ends the instrument list, which works because instrument numbers start at 1.
  out.push_back(0);
  out.push_back(std::uint8_t(s.order.size()));
  for (int p : s.order) {
    if (!s.patterns.count(p)) throw std::runtime_error("the order list names an empty pattern");
    out.push_back(std::uint8_t(p));
  }
  // The table comes before the patterns, whose positions are not yet known, so its space is
  // reserved as zeros and filled in below.
  std::size_t offsets = out.size();
  out.resize(out.size() + 2 * kPatterns, 0);
  for (const auto& [num, pat] : s.patterns) {
    std::size_t at = out.size();
    put_pattern(out, pat);
    if (out.size() == at) continue;  // a pattern of no notes stays absent
    // Offsets count from the start of the module, low byte first: 0x0123 is stored as 23 01.
    out[offsets + 2 * std::size_t(num)] = std::uint8_t(at);
    out[offsets + 2 * std::size_t(num) + 1] = std::uint8_t(at >> 8);
  }
  // Offsets have 16 bits. One that was cut above implies a module over this limit, so it is
  // refused here before being returned.
  if (out.size() > 0xFFFF) throw std::runtime_error("the module is larger than 64 KiB");
  return out;
}

}  // namespace

std::vector<std::uint8_t> build_rad_module(std::string_view score) {
  Score s;
  for (const Line& line : split_lines(score)) {
    std::size_t start = line.text.find_first_not_of(" \t");
    // '#' starts a comment only as the first character of a line's text, because notes such as C#4
    // contain it.
    if (start == std::string::npos || line.text[start] == '#') continue;
    try {
      read_line(s, line.text);
    } catch (const Fault& e) {
      throw std::runtime_error("line " + std::to_string(line.number) + ": " + e.what());
    }
  }
  return assemble(s);
}

}  // namespace tools

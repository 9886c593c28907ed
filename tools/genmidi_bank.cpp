/*
 * Converts an instrument bank between its fixed binary layout and an editable text, and cuts the
 * same bank out of a WAD. Both directions share one table of operator bit fields, so what the
 * writer prints the reader packs back into the same bits. Reading is a line-by-line state machine:
 * a header line picks the record, the next line holds its settings, then come voices, each
 * followed by its modulator and carrier. Faults are thrown as std::runtime_error, with the line
 * number where a text line is to blame.
 */
#include "tools/genmidi_bank.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#include "text/excerpt.h"

namespace genmidi {

namespace {

constexpr char kHeader[] = "#OPL_II#";
// Offset where the names start: 8 + 175 * 36 = 6308, right after the last record.
constexpr std::size_t kNames = 8 + kInstruments * kRecordSize;
// Bytes of one voice within a record, after the 4 bytes of flags, fine tune and note.
constexpr int kVoiceSize = 16;
// What a record holds as its second voice when the instrument has only one.
constexpr std::uint8_t kUnusedVoice[kVoiceSize] = {0, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0};

// One register field of an operator: its name, the byte (0 character, 1 attack/decay,
// 2 sustain/release, 3 wave, 4 key scale, 5 level) and the bits it takes there.
struct Field {
  const char* name;
  int byte, shift, bits;
};
// Both put_operator and read_operator walk this table, so a field added or moved here changes the
// text and the packing together; read_operator's key list must then change to match.
constexpr Field kOperatorFields[] = {
    {"tremolo", 0, 7, 1}, {"vibrato", 0, 6, 1}, {"sustaining", 0, 5, 1}, {"ksr", 0, 4, 1},
    {"mult", 0, 0, 4},    {"attack", 1, 4, 4},  {"decay", 1, 0, 4},      {"sustain", 2, 4, 4},
    {"release", 2, 0, 4}, {"wave", 3, 0, 2},    {"ksl", 4, 6, 2},        {"level", 5, 0, 6},
};

// `op` points at six register bytes. Each field is shifted down and masked: byte 1 = 0xF3 gives
// attack=15 and decay=3.
void put_operator(std::ostringstream& out, const char* label, const std::uint8_t* op) {
  out << "    " << label;
  for (const Field& f : kOperatorFields)
    out << ' ' << f.name << '=' << ((op[f.byte] >> f.shift) & ((1 << f.bits) - 1));
  out << '\n';
}

void put_voice(std::ostringstream& out, const std::uint8_t* v) {
  // The offset is a signed 16-bit number, low byte first: F4 FF is 0xFFF4, which the cast turns
  // into -12. Without the cast it would print as 65524.
  int offset = std::int16_t(v[14] | v[15] << 8);
  out << "  voice note-offset=" << offset << " feedback=" << ((v[6] >> 1) & 7) << " additive=" << (v[6] & 1)
      << " opl3-outputs=" << (v[6] >> 4) << '\n';
  put_operator(out, "modulator", v);
  // The carrier starts at byte 7, because byte 6 holds feedback (bits 1-3), connection (bit 0) and
  // the OPL3 bits (4-7).
  put_operator(out, "carrier  ", v + 7);
}

struct Line {
  int number;
  std::string head;
  std::vector<std::string> words;
  std::string rest;  // the text after the head word and the first word
};

[[noreturn]] void fail(const Line& l, const std::string& why) {
  throw std::runtime_error("line " + std::to_string(l.number) + ": " + why);
}

// The whole word must be a decimal number: strtol stops at the first foreign character, and
// anything left over, as in "12x", is refused. An empty word is refused too.
long to_number(const Line& l, const std::string& s) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) fail(l, "not a number: " + tools::excerpt(s));
  return v;
}

// The key=value words of a line, each key one of `keys` and each given once.
std::map<std::string, long> values(const Line& l, std::size_t first, std::initializer_list<const char*> keys) {
  std::map<std::string, long> v;
  for (std::size_t i = first; i < l.words.size(); ++i) {
    std::size_t eq = l.words[i].find('=');
    if (eq == std::string::npos) fail(l, "expected key=value: " + tools::excerpt(l.words[i]));
    std::string key = l.words[i].substr(0, eq);
    // emplace leaves an existing key alone and reports false, which is how a repeated key is
    // noticed.
    if (!v.emplace(key, to_number(l, l.words[i].substr(eq + 1))).second) fail(l, "given twice: " + tools::excerpt(key));
  }
  // Once every expected key is known to be present and repeats are excluded, a differing count can
  // only mean an extra key.
  for (const char* k : keys)
    if (!v.count(k)) fail(l, std::string("missing ") + k);
  if (v.size() != keys.size()) fail(l, "unknown key");
  return v;
}

// `key` must be among those given to values(), which guarantees its presence; at() would throw
// otherwise.
long in_range(const Line& l, const std::map<std::string, long>& v, const char* key, long lo, long hi) {
  long x = v.at(key);
  if (x < lo || x > hi) fail(l, std::string(key) + " out of range");
  return x;
}

void read_operator(const Line& l, std::uint8_t* op) {
  std::map<std::string, long> v = values(l, 1, {"tremolo", "vibrato", "sustaining", "ksr", "mult", "attack",
                                                 "decay", "sustain", "release", "wave", "ksl", "level"});
  // The fields are ORed in below, so the bytes have to start from zero.
  for (int b = 0; b < 6; ++b) op[b] = 0;
  for (const Field& f : kOperatorFields)
    op[f.byte] = std::uint8_t(op[f.byte] | in_range(l, v, f.name, 0, (1 << f.bits) - 1) << f.shift);
}

std::vector<Line> split_lines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string s;
  for (int n = 1; std::getline(in, s); ++n) {
    // A '#' starts a comment anywhere in a line, so an instrument name cannot contain one.
    // Numbering counts the blank and comment lines as well, so that errors match the editor's line
    // numbers.
    s = s.substr(0, s.find('#'));
    Line l{n, "", {}, ""};
    std::istringstream words(s);
    for (std::string w; words >> w;) l.words.push_back(w);
    if (l.words.empty()) continue;
    l.head = l.words[0];
    if (l.words.size() > 2) {
      // The search for the name starts past the number: in "program 80 8 Bit Lead" a search from
      // the start would find the 8 of 80. Taking the text from there, not the joined words, keeps
      // the name's inner spacing.
      std::size_t at = s.find(l.words[2], s.find(l.words[1]) + l.words[1].size());
      l.rest = s.substr(at, s.find_last_not_of(" \t") + 1 - at);
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace

std::string to_text(const std::vector<std::uint8_t>& bank) {
  // The size is tested first, so memcmp has its 8 bytes to read; the fixed offsets below rely on
  // the size as well.
  if (bank.size() != kBankSize || std::memcmp(bank.data(), kHeader, 8) != 0)
    throw std::runtime_error("not a GENMIDI bank");
  std::ostringstream out;
  out << "# OPL2 General MIDI bank: one block per instrument. \"program N\" is the melodic\n"
         "# program N (0-127), \"percussion N\" the sound of key N on channel 10 (35-81).\n"
         "# fixed=1 plays every key at note=N (no note offset); double=1 sounds the second voice too, detuned\n"
         "# by fine-tune (128 = none, 1/64 semitone steps). Each voice: its note offset in\n"
         "# semitones, the feedback (0-7) and connection of its two operators (opl3-outputs:\n"
         "# bits an OPL3 would read, the OPL2 ignores them), then the\n"
         "# operators' register fields (OPL2 registers 20h, 40h, 60h, 80h, E0h).\n";
  for (int i = 0; i < kInstruments; ++i) {
    const std::uint8_t* r = bank.data() + 8 + i * kRecordSize;
    const char* name = reinterpret_cast<const char*>(bank.data() + kNames + i * kNameSize);
    // A name that fills all 32 bytes has no terminating zero, hence strnlen. Index 128 prints as
    // percussion 35.
    out << '\n'
        << (i < 128 ? "program " : "percussion ") << (i < 128 ? i : i - 128 + kFirstDrum) << ' '
        << std::string(name, strnlen(name, kNameSize)) << '\n';
    // Only bits 0 and 2 reach the text; other flag bits are dropped, which the extract command
    // detects by converting the text back and comparing.
    int flags = r[0] | r[1] << 8;
    out << "  fixed=" << (flags & 1) << " double=" << ((flags >> 2) & 1) << " note=" << int(r[3])
        << " fine-tune=" << int(r[2]) << '\n';
    put_voice(out, r + 4);
    // A second voice is left out only if it is switched off and equals the filler, which from_text
    // puts back. An inactive voice with other contents is still printed, to keep its bytes.
    if ((flags & 4) || std::memcmp(r + 4 + kVoiceSize, kUnusedVoice, kVoiceSize) != 0)
      put_voice(out, r + 4 + kVoiceSize);
  }
  return out.str();
}

std::vector<std::uint8_t> from_text(const std::string& text) {
  // Starting from zeros supplies the padding after each name and the high flag byte.
  std::vector<std::uint8_t> bank(kBankSize, 0);
  std::memcpy(bank.data(), kHeader, 8);
  std::vector<bool> seen(kInstruments, false);
  std::uint8_t* record = nullptr;
  // -1 while the settings line is still due, afterwards the number of voices begun in this record.
  int voices = 0;
  std::uint8_t* voice = nullptr;
  int operators = 0;
  for (const Line& l : split_lines(text)) {
    if (l.head == "program" || l.head == "percussion") {
      if (l.words.size() < 3) fail(l, "an instrument needs a number and a name");
      bool drum = l.head == "percussion";
      long n = to_number(l, l.words[1]);
      // Percussion 35 becomes index 128 and 81 becomes 174. The lower bound differs for drums, so
      // that percussion 34, index 127, does not land on a melodic program.
      long index = drum ? n - kFirstDrum + 128 : n;
      if (index < (drum ? 128 : 0) || index >= (drum ? kInstruments : 128)) fail(l, "no such instrument");
      if (seen[std::size_t(index)]) fail(l, "instrument given twice");
      if (l.rest.size() >= std::size_t(kNameSize)) fail(l, "name longer than 31 characters");
      seen[std::size_t(index)] = true;
      record = bank.data() + 8 + index * kRecordSize;
      // The filler goes in first; a second voice in the text overwrites it.
      std::memcpy(record + 4 + kVoiceSize, kUnusedVoice, kVoiceSize);
      std::memcpy(bank.data() + kNames + index * kNameSize, l.rest.data(), l.rest.size());
      voices = -1;
      continue;
    }
    if (!record) fail(l, "outside an instrument");
    if (voices == -1) {
      // The settings line has no head word, so its pairs are read from word 0.
      std::map<std::string, long> v = values(l, 0, {"fixed", "double", "note", "fine-tune"});
      record[0] = std::uint8_t(in_range(l, v, "fixed", 0, 1) | in_range(l, v, "double", 0, 1) << 2);
      record[2] = std::uint8_t(in_range(l, v, "fine-tune", 0, 255));
      record[3] = std::uint8_t(in_range(l, v, "note", 0, 127));
      voices = 0;
    } else if (l.head == "voice") {
      if (voices == 2) fail(l, "an instrument has at most two voices");
      if (voice && operators != 2) fail(l, "a voice needs a modulator and a carrier");
      std::map<std::string, long> v = values(l, 1, {"note-offset", "feedback", "additive", "opl3-outputs"});
      voice = record + 4 + voices++ * kVoiceSize;
      voice[6] = std::uint8_t(in_range(l, v, "feedback", 0, 7) << 1 | in_range(l, v, "additive", 0, 1) |
                             in_range(l, v, "opl3-outputs", 0, 15) << 4);
      // Two's complement carries the sign: -12 becomes 0xFFF4, stored as F4 FF.
      auto offset = std::uint16_t(in_range(l, v, "note-offset", -128, 127));
      voice[13] = 0;
      voice[14] = std::uint8_t(offset);
      voice[15] = std::uint8_t(offset >> 8);
      operators = 0;
    } else if (l.head == (operators == 0 ? "modulator" : "carrier") && voice && operators < 2) {
      // The first operator goes to byte 0 and the second to byte 7; the condition above admits
      // them only in the order modulator, carrier.
      read_operator(l, voice + (operators++ ? 7 : 0));
    } else {
      fail(l, "unexpected " + tools::excerpt(l.head));
    }
  }
  // All 175 instruments are required. The number reported is the bank index, so 128 stands for
  // percussion 35.
  for (int i = 0; i < kInstruments; ++i)
    if (!seen[std::size_t(i)]) throw std::runtime_error("instrument " + std::to_string(i) + " missing");
  return bank;
}

std::vector<std::uint8_t> lump_from_wad(const std::vector<std::uint8_t>& wad) {
  auto u32 = [&](std::size_t at) {
    if (at + 4 > wad.size()) throw std::runtime_error("WAD cut short");
    // The top byte is widened to unsigned before its shift, which could otherwise reach the sign
    // bit of an int.
    return std::uint32_t(wad[at] | wad[at + 1] << 8 | wad[at + 2] << 16 | std::uint32_t(wad[at + 3]) << 24);
  };
  std::uint32_t count = u32(4), dir = u32(8);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t entry = std::size_t(dir) + i * 16;
    if (entry + 16 > wad.size()) throw std::runtime_error("WAD directory cut short");
    // Comparing 8 characters includes the terminating zero, so a lump called GENMIDI2 does not
    // match. The first match is returned.
    if (std::strncmp(reinterpret_cast<const char*>(&wad[entry + 8]), "GENMIDI", 8) != 0) continue;
    std::uint32_t at = u32(entry), size = u32(entry + 4);
    if (std::size_t(at) + size > wad.size()) throw std::runtime_error("GENMIDI lump runs past the WAD");
    return {wad.begin() + at, wad.begin() + at + size};
  }
  throw std::runtime_error("no GENMIDI lump");
}

}  // namespace genmidi

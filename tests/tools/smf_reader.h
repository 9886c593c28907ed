// A plain reader of Standard MIDI Files for checking what the song builder wrote.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace smf_check {

struct TrackSummary {
  long end = 0;                              // tick of the end of track
  std::vector<std::pair<long, long>> tempos;  // tick, microseconds a quarter
  bool meter = false;
  bool other_meta = false;                   // any meta event besides tempo, meter and name
  std::set<int> channels;                    // 1-16, of every channel event
  std::map<int, int> programs;               // channel, GM program 1-128
  std::vector<std::pair<long, int>> note_ons;  // tick, channel * 128 + key (velocity > 0)
  std::vector<std::pair<long, int>> note_offs; // the same, of note offs and ons of velocity 0
};

struct FileSummary {
  int format = 0, tracks = 0, division = 0;
  std::vector<TrackSummary> track;
};

// Walks the whole file with one cursor, at, which the three lambdas below share and advance, so
// the order of the calls is the order of the bytes. A wrong chunk name, a wrong header length or a
// track that misses its stated length throws std::runtime_error, which fails the calling test.
inline FileSummary read(const std::vector<std::uint8_t>& f) {
  std::size_t at = 0;
  auto byte = [&]() -> std::uint32_t {
    if (at >= f.size()) throw std::runtime_error("file ends early");
    return f[at++];
  };
  auto be = [&](int n) {
    std::uint32_t v = 0;
    while (n--) v = v << 8 | byte();
    return v;
  };
  // Seven bits a byte, high bits first; a set top bit means another byte follows. 0x83 0x00 gives
  // 3 << 7 | 0 = 384.
  auto varlen = [&]() {
    std::uint32_t v = 0, b = 0;
    do v = v << 7 | ((b = byte()) & 0x7F);
    while (b & 0x80);
    return v;
  };
  FileSummary s;
  if (be(4) != 0x4D546864 || be(4) != 6) throw std::runtime_error("no MThd");
  s.format = int(be(2));
  s.tracks = int(be(2));
  s.division = int(be(2));
  for (int t = 0; t < s.tracks; ++t) {
    if (be(4) != 0x4D54726B) throw std::runtime_error("no MTrk");
    std::size_t end = be(4) + at;
    TrackSummary tr;
    long tick = 0;
    std::uint32_t status = 0;
    bool ended = false;
    while (!ended) {
      tick += long(varlen());
      std::uint32_t b = byte();
      if (b == 0xFF) {
        std::uint32_t type = byte(), len = varlen();
        std::size_t data = at;
        at += len;
        // The end of track event is the loop's only normal way out.
        ended = type == 0x2F;
        if (type == 0x51) tr.tempos.emplace_back(tick, long(f[data] << 16 | f[data + 1] << 8 | f[data + 2]));
        tr.meter |= type == 0x58;
        tr.other_meta |= type != 0x51 && type != 0x58 && type != 0x03 && type != 0x2F;
        // A meta event cancels running status, so a data byte right after it throws below.
        status = 0;
        continue;
      }
      // A byte below 0x80 is already the first data byte, and the last status stays in force.
      if (b & 0x80) {
        status = b;
        b = byte();
      }
      if (!status) throw std::runtime_error("data byte without a status");
      int ch = int(status & 0x0F) + 1;
      tr.channels.insert(ch);
      std::uint32_t kind = status & 0xF0;
      // Program change and channel pressure carry one data byte; reading a second would swallow
      // the next delta time.
      if (kind == 0xC0 || kind == 0xD0) {
        if (kind == 0xC0) tr.programs[ch] = int(b) + 1;
        continue;
      }
      std::uint32_t second = byte();
      // Channel 10, key 36 is stored as 9 * 128 + 36 = 1188, so equal keys on different channels
      // stay apart.
      if (kind == 0x90 && second) tr.note_ons.emplace_back(tick, (ch - 1) * 128 + int(b));
      if (kind == 0x80 || (kind == 0x90 && !second)) tr.note_offs.emplace_back(tick, (ch - 1) * 128 + int(b));
    }
    tr.end = tick;
    if (at != end) throw std::runtime_error("track length does not match its end");
    s.track.push_back(tr);
  }
  return s;
}

}  // namespace smf_check

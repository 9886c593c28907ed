// Small Standard MIDI Files for the player's tests, put together from byte tables.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace smf_bytes {

using Bytes = std::vector<std::uint8_t>;

// End of track, right after the event before it.
inline const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline void Append32(Bytes& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

// A chunk: its four-letter type, its length and its bytes.
inline Bytes Chunk(const char* type, const Bytes& body) {
  Bytes out(type, type + 4);
  Append32(out, std::uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A whole file: header for `format` and `division`, then one track chunk per body.
inline Bytes Song(std::uint16_t format, std::uint16_t division, std::initializer_list<Bytes> tracks) {
  Bytes out = Chunk("MThd", {0, std::uint8_t(format), 0, std::uint8_t(tracks.size()), std::uint8_t(division >> 8),
                             std::uint8_t(division)});
  for (const Bytes& t : tracks) {
    Bytes c = Chunk("MTrk", t);
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

}  // namespace smf_bytes

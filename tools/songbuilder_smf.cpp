/*
 * Builds the chunks of a Standard MIDI File as byte vectors. track_chunk puts the events in order,
 * turns their absolute ticks into delta times and assembles a body, while header_chunk packs three
 * 16-bit fields. Both end in chunk, which can write the length up front only because the body is
 * finished by then.
 */
#include "tools/songbuilder_smf.h"

#include <algorithm>
#include <stdexcept>

namespace tools::smf {
namespace {

void put_be(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// Seven bits a byte, high group first, with the top bit set on all but the last: 200 becomes 0x81
// 0x48. Four groups are the limit, so only the low 28 bits are written.
void put_varlen(std::vector<std::uint8_t>& out, std::uint32_t value) {
  int groups = 1;
  while (groups < 4 && value >> (7 * groups)) ++groups;
  for (int i = groups - 1; i >= 0; --i) out.push_back(std::uint8_t(((value >> (7 * i)) & 0x7F) | (i ? 0x80 : 0)));
}

std::vector<std::uint8_t> chunk(const char* type, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> out(type, type + 4);
  put_be(out, std::uint32_t(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace

std::vector<std::uint8_t> header_chunk(int format, int tracks, int division) {
  std::vector<std::uint8_t> body;
  put_be(body, std::uint32_t(format), 2);
  put_be(body, std::uint32_t(tracks), 2);
  put_be(body, std::uint32_t(division), 2);
  return chunk("MThd", body);
}

std::vector<std::uint8_t> track_chunk(std::vector<Event> events, int end_tick) {
  // The rank lets a note end before the same note starts again at that tick.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank; });
  // After the sort the last event has the largest tick, so one test covers them all and the final
  // delta cannot go negative.
  if (!events.empty() && events.back().tick > end_tick) throw std::runtime_error("an event lies past the end of its track");
  std::vector<std::uint8_t> body;
  int now = 0;
  std::uint8_t running = 0;
  for (const Event& e : events) {
    put_varlen(body, std::uint32_t(e.tick - now));
    now = e.tick;
    if (e.bytes[0] == 0xFF) {
      body.insert(body.end(), e.bytes.begin(), e.bytes.begin() + 2);
      put_varlen(body, std::uint32_t(e.bytes.size() - 2));
      body.insert(body.end(), e.bytes.begin() + 2, e.bytes.end());
      // Zero matches no status byte, so the next channel message is written with its status in
      // full.
      running = 0;
    } else {
      auto data = e.bytes.begin() + (e.bytes[0] == running ? 1 : 0);
      running = e.bytes[0];
      body.insert(body.end(), data, e.bytes.end());
    }
  }
  put_varlen(body, std::uint32_t(end_tick - now));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  return chunk("MTrk", body);
}

}  // namespace tools::smf

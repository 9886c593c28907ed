#include "players/rad/rad_tune.h"

#include "pc/pc.h"

namespace rad {

namespace {

constexpr char kSignature[] = "RAD by REALiTY!!";
constexpr std::uint8_t kVersion1 = 0x10;
constexpr std::uint8_t kHasDescription = 0x80;
constexpr std::uint8_t kBeatsGiven = 0x20;  // a later version's flag: not in version 1
constexpr int kLastInstrumentNumber = 127;   // the tracker's own limit for the list

// The stored form of one cell on a line: channel, note, instrument and effect, and a
// parameter byte only where the effect is not 0.
std::uint32_t cell_size(const Tune& t, std::uint32_t at) { return byte_at(t, at + 2) & 0x0F ? 4 : 3; }

// A pattern's lines, each with its cells, up to the one marked last.
bool pattern_fits(const Tune& t, std::uint32_t at) {
  for (;;) {
    if (at >= kEnd) return false;
    std::uint8_t line = byte_at(t, at++);
    if ((line & 0x7F) >= kLines) return false;
    for (;;) {
      if (at + 3 > kEnd) return false;
      std::uint8_t channel = byte_at(t, at);
      if ((channel & 0x0F) >= kChannels) return false;
      std::uint32_t size = cell_size(t, at);
      if (at + size > kEnd) return false;
      at += size;
      if (channel & 0x80) break;
    }
    if (line & 0x80) return true;
  }
}

}  // namespace

std::uint8_t byte_at(const Tune& t, std::uint32_t offset) {
  return offset < 0x10000 ? pc::peekb(t.segment, std::uint16_t(offset)) : 0;
}

bool read_tune(std::uint16_t segment, Tune& t) {
  t = Tune{};
  t.segment = segment;
  for (std::uint32_t i = 0; i < 16; ++i)
    if (byte_at(t, i) != std::uint8_t(kSignature[i])) return false;
  if (byte_at(t, 16) != kVersion1) return false;
  std::uint8_t flags = byte_at(t, 17);
  if (flags & kBeatsGiven) return false;
  t.speed = flags & 0x1F;
  std::uint32_t at = 18;
  if (flags & kHasDescription) {
    while (at < kEnd && byte_at(t, at) != 0) ++at;
    ++at;  // its closing zero, which the segment's end gives at the latest
  }
  for (int last = 0;;) {
    if (at >= kEnd) return false;
    int number = byte_at(t, at++);
    if (number == 0) break;
    if (number > kLastInstrumentNumber || number <= last) return false;
    last = number;
    if (number <= kInstruments) t.instrument[number] = std::uint16_t(at);
    at += kInstrumentBytes;
  }
  if (at >= kEnd) return false;
  t.order_count = byte_at(t, at++);
  t.orders = std::uint16_t(at);
  if (t.order_count > 128) return false;
  at += t.order_count;
  for (std::uint32_t i = 0; i < t.order_count; ++i) {
    std::uint8_t entry = byte_at(t, t.orders + i);
    if (entry & 0x80 ? (entry & 0x7F) >= t.order_count : entry >= kPatterns) return false;
  }
  for (std::uint16_t& pattern : t.pattern) {
    if (at + 2 > kEnd) return false;
    pattern = std::uint16_t(byte_at(t, at) | byte_at(t, at + 1) << 8);
    at += 2;
    if (pattern && !pattern_fits(t, pattern)) return false;
  }
  return true;
}

Cell read_cell(const Tune& t, std::uint32_t& at) {
  std::uint8_t channel = byte_at(t, at), note = byte_at(t, at + 1), command = byte_at(t, at + 2);
  Cell c{};
  c.channel = channel & 0x0F;
  c.last = channel & 0x80;
  c.note = note & 0x0F;
  c.octave = (note >> 4) & 7;
  c.instrument = std::uint8_t((note & 0x80) >> 3 | command >> 4);
  c.effect = command & 0x0F;
  if (c.effect) c.param = byte_at(t, at + 3);
  at += cell_size(t, at);
  return c;
}

std::uint32_t skip_to_line(const Tune& t, std::uint32_t at, int line) {
  while (at && at < kEnd) {
    std::uint8_t stored = byte_at(t, at);
    if ((stored & 0x7F) >= line) return at;
    if (stored & 0x80) return 0;
    ++at;
    for (bool last = false; !last && at < kEnd; at += cell_size(t, at)) last = byte_at(t, at) & 0x80;
  }
  return 0;
}

}  // namespace rad

#include "tests/reference/random_rad.h"

#include <array>
#include <cstring>

namespace reference {

namespace {

class Dice {
 public:
  explicit Dice(const std::function<std::uint8_t()>& next) : next_(next) {}
  std::uint8_t byte() { return next_(); }
  int below(int n) { return int((byte() | byte() << 8) % unsigned(n)); }
  bool one_in(int n) { return below(n) == 0; }

 private:
  const std::function<std::uint8_t()>& next_;
};

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
  out[at] = std::uint8_t(value);
  out[at + 1] = std::uint8_t(value >> 8);
}

// With `gaps` (patterns missing) a break goes only to line 0 or nowhere: AdPlug follows
// a null pointer breaking to a later line of a missing pattern.
std::uint8_t param_for(Dice& d, int effect, bool gaps) {
  if (effect == 0xD && gaps) return std::uint8_t(d.one_in(2) ? 0 : 64 + d.below(192));
  switch (d.below(8)) {
    case 0: return d.byte();  // anything, past 99 and 127 too
    case 1: return std::uint8_t(45 + d.below(12));  // about the volume slide's turn at 50
    default: break;
  }
  if (effect == 0xF) return std::uint8_t(d.one_in(20) ? 0 : 1 + d.below(6));
  if (effect == 0xD) return std::uint8_t(d.one_in(3) ? 0 : d.below(70));
  return std::uint8_t(d.below(d.one_in(2) ? 8 : 100));
}

// A pattern's stored lines, mostly in order, with one to four cells each.
std::vector<std::uint8_t> random_pattern(Dice& d, int instruments_used, bool gaps) {
  static constexpr int kEffects[] = {0, 0, 0, 1, 2, 3, 3, 5, 0xA, 0xA, 0xC, 0xC, 0xD, 0xF, 4, 6, 7, 8, 9, 0xB, 0xE};
  std::vector<std::uint8_t> out;
  std::size_t last_line = 0;
  int lines = 1 + d.below(24);
  for (int l = 0, line = d.below(4); l < lines && line < 64; ++l) {
    last_line = out.size();
    out.push_back(std::uint8_t(line));
    int cells = 1 + d.below(4);
    for (int c = 0; c < cells; ++c) {
      int unused_bits = d.one_in(20) ? 0x70 : 0;  // channel bits 6-4, which nothing reads
      out.push_back(std::uint8_t((c == cells - 1 ? 0x80 : 0) | unused_bits | d.below(9)));
      int note = d.below(16);
      if (d.one_in(2)) note = 1 + d.below(12);
      int instrument = d.one_in(2) ? 0 : 1 + d.below(instruments_used);
      int effect = kEffects[d.below(int(std::size(kEffects)))];
      out.push_back(std::uint8_t((instrument & 0x10) << 3 | d.below(8) << 4 | note));
      out.push_back(std::uint8_t((instrument & 0x0F) << 4 | effect));
      if (effect) out.push_back(param_for(d, effect, gaps));
    }
    // the next stored line: mostly a few lines on, now and then the same or an earlier one
    line = d.one_in(12) ? d.below(64) : line + 1 + d.below(d.one_in(4) ? 12 : 3);
  }
  out[last_line] |= 0x80;
  return out;
}

}  // namespace

std::vector<std::uint8_t> random_rad_module(const std::function<std::uint8_t()>& next_byte) {
  Dice d(next_byte);
  std::vector<std::uint8_t> out(16);
  std::memcpy(out.data(), "RAD by REALiTY!!", 16);
  out.push_back(0x10);
  bool described = d.one_in(4);
  int speed = d.one_in(30) ? 0 : 1 + d.below(d.one_in(4) ? 31 : 6);
  out.push_back(std::uint8_t((described ? 0x80 : 0) | (d.one_in(8) ? 0x40 : 0) | speed));
  if (described) {
    for (int i = d.below(12); i > 0; --i) out.push_back(std::uint8_t(1 + d.below(255)));
    out.push_back(0);
  }
  // instruments 1..used, some left out; now and then one numbered past 31
  int used = 1 + d.below(d.one_in(3) ? 31 : 6);
  for (int number = 1; number <= used; ++number) {
    if (d.one_in(6)) continue;
    out.push_back(std::uint8_t(number));
    for (int i = 0; i < 11; ++i) out.push_back(d.byte());
  }
  if (d.one_in(10)) {
    out.push_back(std::uint8_t(32 + d.below(96)));
    for (int i = 0; i < 11; ++i) out.push_back(d.byte());
  }
  out.push_back(0);

  bool gaps = d.one_in(4);
  int patterns = 1 + d.below(6);
  int orders = d.one_in(40) ? 0 : 1 + d.below(10);
  out.push_back(std::uint8_t(orders));
  for (int i = 0; i < orders; ++i) {
    if (i > 0 && d.one_in(8)) out.push_back(std::uint8_t(0x80 | d.below(orders)));
    else out.push_back(std::uint8_t(gaps && d.one_in(4) ? d.below(32) : d.below(patterns)));
  }
  std::size_t offsets = out.size();
  out.resize(out.size() + 64);
  for (int p = 0; p < patterns; ++p) {
    if (gaps && d.one_in(3)) continue;  // missing: plays as empty lines
    put16(out, offsets + 2 * std::size_t(p), out.size());
    std::vector<std::uint8_t> pattern = random_pattern(d, used, gaps);
    out.insert(out.end(), pattern.begin(), pattern.end());
  }
  return out;
}

}  // namespace reference

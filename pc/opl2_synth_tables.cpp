#include "pc/opl2_synth_tables.h"

#include <cmath>

namespace pc {

namespace {

// The chip's log-sine ROM: a quarter of a sine in 256 steps, each sampled at the middle
// of its step, as -log2 in 1/256 octave.
int log_sine(int i) {
  const double pi = std::acos(-1.0);
  return int(std::lround(-std::log2(std::sin((i + 0.5) * pi / 512.0)) * 256.0));
}

// The chip's exponent ROM turned into 12-bit magnitudes: 2^(1 - x/256) of 2048 for the
// fractional part x of an attenuation, then halved once per whole octave.
int magnitude(int attenuation) {
  int x = 255 - (attenuation & 0xFF);
  int mantissa = int(std::lround(std::exp2(x / 256.0) * 1024.0)) * 2;
  return mantissa >> (attenuation >> 8);
}

Opl2Tables build() {
  Opl2Tables t{};
  std::uint16_t half[512];  // the positive half of a sine: a quarter up, a quarter down
  for (int i = 0; i < 256; ++i) half[i] = half[511 - i] = std::uint16_t(log_sine(i));
  for (int p = 0; p < 1024; ++p) {
    bool second = p & 0x200;
    std::uint16_t sine = half[p & 0x1FF];
    t.wave[0][p] = second ? std::uint16_t(sine | Opl2Tables::kNegative) : sine;  // sine
    t.wave[1][p] = second ? Opl2Tables::kSilentHalf : sine;                     // half sine
    t.wave[2][p] = sine;                                                        // both halves up
    // the first quarter of each half, the rest cut
    t.wave[3][p] = (p & 0x100) ? Opl2Tables::kSilentHalf : sine;
  }
  for (int a = 0; a < Opl2Tables::kSilentHalf; ++a) t.loudness[a] = std::int16_t(magnitude(a));
  return t;
}

}  // namespace

const Opl2Tables& opl2_tables() {
  static const Opl2Tables tables = build();
  return tables;
}

}  // namespace pc

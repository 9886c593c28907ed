// The OPL2's two ROMs, unfolded into the tables its synthesis reads each sample.
#pragma once
#include <cstdint>

namespace pc {

struct Opl2Tables {
  // The waveform at each of its 1024 phases, as an attenuation in 1/256 octave:
  // kSilentHalf where the waveform is cut to 0, kNegative set where it is below 0.
  static constexpr std::uint16_t kSilentHalf = 0xC00;
  static constexpr std::uint16_t kNegative = 0x8000;
  std::uint16_t wave[4][1024];
  // The output's magnitude at each attenuation: the waveform's plus 8 times the
  // envelope's, that taken up to kInaudible (from where nothing is heard); 0 from
  // kSilentHalf on.
  static constexpr int kInaudible = kSilentHalf / 8;
  std::int16_t loudness[2 * kSilentHalf + 1];
};

// Worked out once, at the first call.
const Opl2Tables& opl2_tables();

}  // namespace pc

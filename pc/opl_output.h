// The FM card's output stage: the coupling capacitor, a first-order high-pass of a few
// Hz that keeps the chip's DC from the speaker, and the conversion from the chip's
// 49716 samples a second to the mixer's rate by a band-limited resampler (libsoxr).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/output_capacitor.h"

struct soxr;

namespace pc {

// How the chip's rate is converted. `exact`: soxr's variable-rate converter, whose
// filters are tables, so that every build of the library (the page's too) makes the
// same frames bit for bit: for runs that must be reproduced anywhere. `quick`: a minimum-phase
// 16-bit one at about a quarter of the CPU, whose filter soxr designs at run time with
// the platform's maths, so that builds differ in the last bits: for playing live. The
// two differ some 44 dB below the music, in their phase, and above 19 kHz.
enum class FmConverter { exact, quick };

class OplOutput {
 public:
  OplOutput(unsigned chip_rate, unsigned out_rate, FmConverter kind = FmConverter::exact);
  ~OplOutput();
  OplOutput(const OplOutput&) = delete;
  OplOutput& operator=(const OplOutput&) = delete;

  // Takes the chip's next samples (and empties `chip`).
  void take(std::vector<float>& chip);
  // Adds output frames [first, first + n), times `gain`, to both sides of the
  // interleaved `lr`; frames before `first` are forgotten. The output lags the chip's
  // samples by the resampler's filter: a frame it has not made yet counts as short.
  void mix(std::uint64_t first, std::size_t n, float gain, float* lr);
  std::uint64_t short_frames() const { return short_; }

 private:
  soxr* soxr_ = nullptr;
  OutputCapacitor capacitor_;
  void forget();

  std::vector<float> made_;       // the last converted frames, up to frame produced_
  std::uint64_t produced_ = 0;
  std::uint64_t forget_before_ = 0;
  std::uint64_t short_ = 0;
};

}  // namespace pc

#include "pc/opl_output.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace pc {

namespace {
// The quick converter's filter is minimum phase, like the card's analogue filter: it
// holds back no more of the signal than it must. 16-bit precision with its passband
// ending at 80 % of the output's half rate (flat to 20 kHz, 2 dB down at 21 kHz) keeps
// every image and alias 110 dB down and is short enough that soxr's blocks of 512 hold
// back under 4 ms (Audio::kLookahead allows 8). soxr lines the filter's peak up with the
// input, and a minimum-phase response starts before its peak: kEarlyFrames of silence
// in front put its start where the input's is.
constexpr double kPassbandEnd = 0.8;
constexpr unsigned kLog2BlockSize = 9;
constexpr std::size_t kEarlyFrames = 2;
}  // namespace

OplOutput::OplOutput(unsigned chip_rate, unsigned out_rate, FmConverter kind) : capacitor_(chip_rate) {
  // The exact one, soxr's variable-rate converter, gives out each block's frames as it
  // takes the chip's, holding back a constant 4.8 ms (see Audio::kLookahead), where its
  // fixed-rate ones work in blocks of up to 16 ms. It is flat to 23.9 kHz and its
  // transition lies past 24 kHz, so what the chip makes at 24.0-24.3 kHz comes out
  // mirrored at 23.7-24.0 kHz (8 dB down at 24.03 kHz, 46 dB at 24.2, over 120 dB from
  // 24.4): above hearing, but there in a spectrum.
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_VR | SOXR_DOUBLE_PRECISION);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  if (kind == FmConverter::quick) {
    quality = soxr_quality_spec(SOXR_16_BITQ | SOXR_MINIMUM_PHASE, 0);
    quality.passband_end = kPassbandEnd;
    runtime.log2_min_dft_size = kLog2BlockSize;
    made_.assign(kEarlyFrames, 0.0f);
    produced_ = kEarlyFrames;
  }
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(chip_rate, out_rate, 1, &error, &io, &quality, &runtime);
  if (error) throw std::runtime_error(std::string("resampler: ") + error);
}

OplOutput::~OplOutput() { soxr_delete(soxr_); }

void OplOutput::take(std::vector<float>& chip) {
  if (chip.empty()) return;  // no input at all would tell the converter the input ended
  for (float& x : chip) x = capacitor_.pass(x);
  // The converter takes all of it once it has room to give out what it held back; it
  // writes straight after the frames kept.
  std::size_t fed = 0;
  while (fed < chip.size()) {
    std::size_t kept = made_.size();
    made_.resize(kept + chip.size() - fed + 256);
    std::size_t in_done = 0, out_done = 0;
    soxr_process(soxr_, chip.data() + fed, chip.size() - fed, &in_done, made_.data() + kept, made_.size() - kept, &out_done);
    made_.resize(kept + out_done);
    produced_ += out_done;
    fed += in_done;
    if (in_done == 0 && out_done == 0) break;
  }
  chip.clear();
  forget();
}

void OplOutput::forget() {
  std::uint64_t oldest = produced_ - made_.size();
  if (forget_before_ > oldest)
    made_.erase(made_.begin(), made_.begin() + std::ptrdiff_t(std::min<std::uint64_t>(forget_before_ - oldest, made_.size())));
}

void OplOutput::mix(std::uint64_t first, std::size_t n, float gain, float* lr) {
  forget_before_ = first;
  forget();
  // made_ now starts at `first`, unless the converter has not reached it
  std::size_t have = first < produced_ ? std::size_t(std::min<std::uint64_t>(n, produced_ - first)) : 0;
  short_ += n - have;
  for (std::size_t i = 0; i < have; ++i) {
    float v = gain * made_[i];
    lr[2 * i] += v;
    lr[2 * i + 1] += v;
  }
}

}  // namespace pc

#include "pc/opl_output.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace pc {

OplOutput::OplOutput(unsigned chip_rate, unsigned out_rate)
    : capacitor_(chip_rate) {
  // soxr's variable-rate converter: it gives out each block's frames as it takes the
  // chip's, holding back a constant 4.8 ms (see Audio::kLookahead), where its
  // fixed-rate ones work in blocks of up to 16 ms; and its filters are tables, so the
  // page's build of the library makes the same frames bit for bit (the fixed-rate
  // ones design theirs with the platform's maths library). Images stay 114 dB down,
  // aliases of the chip's top 0.9 kHz 76 dB.
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_VR | SOXR_DOUBLE_PRECISION);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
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

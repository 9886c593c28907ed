// A sound card's output coupling capacitor: a first-order high-pass of a few Hz that
// keeps the card's DC from the speaker. The FM card and the General MIDI synth's card
// have the same.
#pragma once
#include <cmath>

namespace pc {

class OutputCapacitor {
 public:
  static constexpr double kCornerHz = 5.0;

  explicit OutputCapacitor(unsigned rate) : a_(float(1.0 / (1.0 + 2.0 * M_PI * kCornerHz / rate))) {}

  float pass(float x) {
    last_out_ = a_ * (last_out_ + x - last_in_);
    last_in_ = x;
    return last_out_;
  }

 private:
  float a_;
  float last_in_ = 0, last_out_ = 0;
};

}  // namespace pc

// Tells whether a displayed frame can look different from the one before, from
// everything a frame is made of: video memory, font, DAC, the CRT controller's and
// attribute controller's registers, the latched scan lines and the blink phase.
// While a program waits, nothing of it changes and the window neither renders nor
// presents.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {
class Machine;
}

namespace host {

class PictureWatch {
 public:
  // Inside the VGA's on_frame: true when frame `n` may differ from the frame last asked
  // about (and for the first one).
  bool changed(const pc::Machine& m, std::uint64_t n);

 private:
  std::vector<std::uint8_t> last_, now_;  // the registers, DAC and scan lines
  std::vector<std::uint8_t> memory_, font_;
};

}  // namespace host

// The VGA's attribute controller: 0x3C0 takes an index and then a value in turn (a
// read of 0x3DA sets it back to expecting an index), 0x3C1 reads the register. It maps
// text colours 0-15 to DAC entries and holds the mode control (graphics, line graphics,
// blink). While the palette address source bit (0x20 of the index) is clear the
// palette may be written and the screen shows black.
#pragma once
#include <array>
#include <cstdint>

#include "pc/ports.h"

namespace pc {

class VgaAttr : public PortDevice {
 public:
  static constexpr int kRegisters = 0x15;

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;

  void reset_flip_flop() { want_data_ = false; }
  std::uint8_t reg(int i) const { return regs_[std::size_t(i)]; }
  void set(int i, std::uint8_t value) { regs_[std::size_t(i)] = value; }
  void set_video_enabled(bool on) { enabled_ = on; }
  bool video_enabled() const { return enabled_; }

  bool graphics() const { return reg(0x10) & 0x01; }
  bool line_graphics() const { return reg(0x10) & 0x04; }
  bool blink_enabled() const { return reg(0x10) & 0x08; }
  // The DAC index of a 4-bit colour.
  std::uint8_t dac_index(int colour) const;

 private:
  std::array<std::uint8_t, kRegisters> regs_{};
  std::uint8_t index_ = 0;
  bool want_data_ = false;
  bool enabled_ = true;
};

}  // namespace pc

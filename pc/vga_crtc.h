// The VGA's CRT controller: index 0x3D4, data 0x3D5, registers 0x00-0x18. It holds
// the frame geometry, the display start address, the row scan counter's preset and
// maximum, the cursor and the line compare (split screen) value.
#pragma once
#include <array>
#include <cstdint>

#include "pc/ports.h"

namespace pc {

class VgaCrtc : public PortDevice {
 public:
  static constexpr int kRegisters = 0x19;

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;

  std::uint8_t reg(int i) const { return regs_[std::size_t(i)]; }
  // Writes as the data port does (registers 0-7 honour the protect bit).
  void set(int i, std::uint8_t value);

  std::uint16_t start_address() const { return std::uint16_t(reg(0x0C) << 8 | reg(0x0D)); }
  std::uint16_t cursor_location() const { return std::uint16_t(reg(0x0E) << 8 | reg(0x0F)); }
  int preset_row_scan() const { return reg(0x08) & 0x1F; }
  int max_scan_line() const { return reg(0x09) & 0x1F; }
  // Scan line number after which the lower window starts (10 bits).
  int line_compare() const {
    return reg(0x18) | (reg(0x07) & 0x10) << 4 | (reg(0x09) & 0x40) << 3;
  }
  // Address counter steps from one character row to the next.
  int row_pitch() const { return reg(0x13) * 2; }
  bool cursor_disabled() const { return reg(0x0A) & 0x20; }
  int cursor_start() const { return reg(0x0A) & 0x1F; }
  int cursor_end() const { return reg(0x0B) & 0x1F; }

 private:
  std::array<std::uint8_t, kRegisters> regs_{};
  std::uint8_t index_ = 0;
};

}  // namespace pc

/*
 * Handles the shared index and data port and turns text colours into DAC indexes.
 */
#include "pc/vga_attr.h"

namespace pc {

std::uint8_t VgaAttr::dac_index(int colour) const {
  std::uint8_t p = reg(colour & 0x0F);
  std::uint8_t select = reg(0x14);
  // With palette value 0x3F and select 0x05 this gives 0x5F; with bit 0x80 clear the result is
  // 0x7F.
  if (reg(0x10) & 0x80) return std::uint8_t((select & 0x0F) << 4 | (p & 0x0F));
  return std::uint8_t((select & 0x0C) << 4 | (p & 0x3F));
}

std::uint8_t VgaAttr::in(std::uint16_t port, Time) {
  if (port == 0x3C0) return std::uint8_t(index_ | (enabled_ ? 0x20 : 0));
  return index_ < kRegisters ? regs_[index_] : 0;
}

void VgaAttr::out(std::uint16_t port, std::uint8_t value, Time) {
  if (port != 0x3C0) return;
  if (!want_data_) {
    index_ = value & 0x1F;
    enabled_ = value & 0x20;
  } else if (index_ < kRegisters && (index_ >= 0x10 || !enabled_)) {
    regs_[index_] = value;
  }
  // Flips even when the value was ignored, so index and data writes stay paired.
  want_data_ = !want_data_;
}

}  // namespace pc

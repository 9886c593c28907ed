/*
 * Routes index and data accesses to the register array, with set() applying the write protection.
 */
#include "pc/vga_crtc.h"

namespace pc {

void VgaCrtc::set(int i, std::uint8_t value) {
  // The index port lets through 0-31 but there are 25 registers; writes beyond them are dropped.
  if (i >= kRegisters) return;
  bool protect = reg(0x11) & 0x80;
  if (protect && i < 0x07) return;
  if (protect && i == 0x07) value = std::uint8_t((reg(0x07) & ~0x10) | (value & 0x10));  // line compare bit 8 stays writable
  regs_[std::size_t(i)] = value;
}

std::uint8_t VgaCrtc::in(std::uint16_t port, Time) {
  if (port == 0x3D4) return index_;
  return index_ < kRegisters ? regs_[index_] : 0xFF;
}

void VgaCrtc::out(std::uint16_t port, std::uint8_t value, Time) {
  if (port == 0x3D4)
    index_ = value & 0x1F;
  else
    set(index_, value);
}

}  // namespace pc

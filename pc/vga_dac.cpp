/*
 * Keeps each palette entry twice, as 6-bit components for the ports and as 8-bit colour for
 * rendering; set_entry updates both together.
 */
#include "pc/vga_dac.h"

namespace pc {

namespace {
// Adding 31 rounds to the nearest: 63 gives 255 and 32 gives 130.
std::uint8_t widen(std::uint8_t v) { return std::uint8_t((v * 255 + 31) / 63); }
}  // namespace

void VgaDac::set_entry(int i, Entry e) {
  for (std::uint8_t& c : e) c &= 0x3F;
  palette_[std::size_t(i)] = e;
  rgb8_[std::size_t(i)] = {widen(e[0]), widen(e[1]), widen(e[2])};
}

std::uint8_t VgaDac::in(std::uint16_t port, Time) {
  switch (port) {
    case 0x3C6: return mask_;
    case 0x3C7: return reading_ ? 3 : 0;
    case 0x3C8: return write_index_;
    case 0x3C9: {
      std::uint8_t v = palette_[read_index_][std::size_t(component_)];
      if (++component_ == 3) {
        component_ = 0;
        // Eight bits wide, so entry 255 is followed by entry 0.
        ++read_index_;
      }
      return v;
    }
  }
  return 0xFF;
}

void VgaDac::out(std::uint16_t port, std::uint8_t value, Time) {
  switch (port) {
    case 0x3C6: mask_ = value; break;
    case 0x3C7:
      read_index_ = value;
      write_index_ = std::uint8_t(value + 1);
      component_ = 0;
      reading_ = true;
      break;
    case 0x3C8:
      write_index_ = value;
      component_ = 0;
      reading_ = false;
      break;
    case 0x3C9:
      // Held back until the third component arrives, so an entry never shows a half-written
      // colour; writing either index drops an unfinished group.
      pending_[std::size_t(component_)] = value;
      if (++component_ == 3) {
        component_ = 0;
        set_entry(write_index_++, pending_);
      }
      break;
  }
}

}  // namespace pc

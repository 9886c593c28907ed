/*
 * Gives C++ routines far addresses and finds them again by linear address.
 */
#include "pc/cpu.h"

#include <stdexcept>

namespace pc {

FarPtr Cpu::add_routine(std::uint16_t seg, Routine r, const void* key) {
  if (key) {
    // A known key returns its earlier address and drops `r`.
    auto it = by_key_.find({key, seg});
    if (it != by_key_.end()) return it->second;
  }
  std::uint16_t& off = next_offset_.try_emplace(seg, std::uint16_t(0xE000)).first->second;
  // Offsets run from E000h to FFE0h in steps of 16: 511 routines a segment.
  if (off == 0xFFF0) throw std::runtime_error("out of code addresses");
  FarPtr p{seg, off};
  off = std::uint16_t(off + 0x10);
  routines_[p.linear()] = std::move(r);
  if (key) by_key_[{key, seg}] = p;
  return p;
}

const Routine* Cpu::find(FarPtr p) const {
  auto it = routines_.find(p.linear());
  return it == routines_.end() ? nullptr : &it->second;
}

}  // namespace pc

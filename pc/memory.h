// 1 MiB of real-mode memory. Offsets are 16 bits and wrap inside their segment;
// linear addresses wrap at 1 MiB as on a PC with the A20 gate closed.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/types.h"

namespace pc {

class Memory {
 public:
  static constexpr std::uint32_t kSize = 0x100000;

  std::uint8_t& at(std::uint32_t linear) { return bytes_[linear & (kSize - 1)]; }
  std::uint8_t& b(std::uint16_t seg, std::uint16_t off) { return at((std::uint32_t(seg) << 4) + off); }
  std::uint8_t& b(FarPtr p) { return b(p.seg, p.off); }

  std::uint16_t w(std::uint16_t seg, std::uint16_t off) {
    return std::uint16_t(b(seg, off) | b(seg, std::uint16_t(off + 1)) << 8);
  }
  void set_w(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
    b(seg, off) = std::uint8_t(v);
    b(seg, std::uint16_t(off + 1)) = std::uint8_t(v >> 8);
  }
  std::uint32_t d(std::uint16_t seg, std::uint16_t off) {
    return w(seg, off) | std::uint32_t(w(seg, std::uint16_t(off + 2))) << 16;
  }
  void set_d(std::uint16_t seg, std::uint16_t off, std::uint32_t v) {
    set_w(seg, off, std::uint16_t(v));
    set_w(seg, std::uint16_t(off + 2), std::uint16_t(v >> 16));
  }
  FarPtr farptr(std::uint16_t seg, std::uint16_t off) { return {w(seg, std::uint16_t(off + 2)), w(seg, off)}; }

  // Copies bytes in or out, each byte addressed with the segment's offset wrap.
  void write(FarPtr dst, const void* src, std::size_t n);
  void read(FarPtr src, void* dst, std::size_t n);
  void fill(FarPtr dst, std::uint8_t v, std::size_t n);

  // Straight access to a whole linear range, for devices that scan memory (the VGA).
  const std::uint8_t* linear(std::uint32_t addr) const { return bytes_.data() + addr; }
  // The whole megabyte, for the program-facing memory calls (pc/pc.h).
  std::uint8_t* data() { return bytes_.data(); }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace pc

// The VGA's colour lookup table (DAC): 256 entries of three 6-bit components,
// PEL mask 0x3C6, read index 0x3C7, write index 0x3C8, data 0x3C9. Data goes in and
// out in groups of three; after the third component the index moves to the next entry.
#pragma once
#include <array>
#include <cstdint>

#include "pc/ports.h"

namespace pc {

class VgaDac : public PortDevice {
 public:
  using Entry = std::array<std::uint8_t, 3>;  // red, green, blue, 0-63

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;

  const Entry& entry(int i) const { return palette_[std::size_t(i)]; }
  void set_entry(int i, Entry e);
  std::uint8_t pel_mask() const { return mask_; }
  void set_pel_mask(std::uint8_t v) { mask_ = v; }
  // The 8-bit red, green, blue of a pixel's colour index, after the PEL mask.
  const Entry& rgb8(std::uint8_t index) const { return rgb8_[index & mask_]; }

 private:
  std::array<Entry, 256> palette_{};
  std::array<Entry, 256> rgb8_{};
  Entry pending_{};           // components written so far
  std::uint8_t mask_ = 0xFF;
  std::uint8_t write_index_ = 0;
  std::uint8_t read_index_ = 0;
  int component_ = 0;         // 0 red, 1 green, 2 blue
  bool reading_ = false;      // the last index written was the read index
};

}  // namespace pc

/*
 * Moves blocks byte by byte, since one that wraps in its segment is not contiguous.
 */
#include "pc/memory.h"

namespace pc {

void Memory::write(FarPtr dst, const void* src, std::size_t n) {
  const auto* s = static_cast<const std::uint8_t*>(src);
  // From offset FFFFh, the second byte goes to offset 0 of the same segment.
  for (std::size_t i = 0; i < n; ++i) b(dst.seg, std::uint16_t(dst.off + i)) = s[i];
}

void Memory::read(FarPtr src, void* dst, std::size_t n) {
  auto* d = static_cast<std::uint8_t*>(dst);
  for (std::size_t i = 0; i < n; ++i) d[i] = b(src.seg, std::uint16_t(src.off + i));
}

void Memory::fill(FarPtr dst, std::uint8_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) b(dst.seg, std::uint16_t(dst.off + i)) = v;
}

}  // namespace pc

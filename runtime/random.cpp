/*
 * Advances one shared 32-bit seed, modulo 2^32, so equal seeds repeat the same sequence.
 */
#include "runtime/random.h"

#include "pc/pc.h"
#include "pc/program.h"

std::uint32_t RandSeed = 0;
const pc::StartValues kStart{RandSeed};

std::uint16_t Random(std::uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  // The high half of the product scales the state to the range: 80000000h with n = 4 gives 2.
  return std::uint16_t((std::uint64_t(RandSeed) * n) >> 32);
}

void Randomize() {
  pc::Regs r;
  r.ax = 0x2C00;  // DOS: get time of day
  pc::int86(0x21, r);
  RandSeed = std::uint32_t(r.dx) << 16 | r.cx;
}

/*
 * Each tick wraps the day count to 0 and marks midnight when due, before INT 1Ch runs; the
 * interrupt controller is acknowledged only after that returns.
 */
#include "pc/bios_timer.h"

#include "pc/bios_data.h"
#include "pc/machine.h"

namespace pc {

void install_bios_timer(Machine& m) {
  FarPtr isr = m.cpu.add_routine(kBiosSeg, [&m](Regs&) {
    std::uint32_t ticks = m.mem.d(bda::kSeg, bda::kTicks) + 1;
    if (ticks >= bda::kTicksPerDay) {
      ticks = 0;
      m.mem.b(bda::kSeg, bda::kMidnight) = 1;
    }
    m.mem.set_d(bda::kSeg, bda::kTicks, ticks);
    Regs r;
    m.interrupt(0x1C, r);
    m.out(0x20, 0x20);
  });
  m.set_vector(0x08, isr);
}

}  // namespace pc

#include "pc/bios_timer.h"

#include "pc/machine.h"

namespace pc {

namespace {
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
}

void install_bios_timer(Machine& m) {
  FarPtr isr = m.cpu.add_routine(0xF000, [&m](Regs&) {
    std::uint32_t ticks = m.mem.d(0x40, 0x6C) + 1;
    if (ticks >= kTicksPerDay) {
      ticks = 0;
      m.mem.b(0x40, 0x70) = 1;  // midnight passed
    }
    m.mem.set_d(0x40, 0x6C, ticks);
    Regs r;
    m.interrupt(0x1C, r);
    m.out(0x20, 0x20);
  });
  m.set_vector(0x08, isr);
}

}  // namespace pc

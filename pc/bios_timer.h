// The BIOS timer interrupt (INT 8): counts ticks at 0040:006C and calls INT 1Ch.
#pragma once

namespace pc {
class Machine;
void install_bios_timer(Machine& m);
}  // namespace pc

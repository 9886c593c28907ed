// The whole PC: devices and firmware on one machine, as the programs find it.
#pragma once

namespace pc {
class Machine;
// Attaches every device and firmware service and boots to the DOS prompt.
void assemble(Machine& m);
}  // namespace pc

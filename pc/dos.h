// DOS as the programs see it: INT 21h (output, Ctrl-C checks, time of day, memory,
// vectors, exit), INT 20h, the default Ctrl-C handler (INT 23h) and the break
// handler DOS puts on INT 1Bh.
#pragma once

namespace pc {

class Machine;

void install_dos(Machine& m);

}  // namespace pc

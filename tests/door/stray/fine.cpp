// The door itself and the runtime: this builds.
#include "pc/pc.h"
#include "runtime/console.h"

void probe() { pc::outportb(0x3C8, 0); }

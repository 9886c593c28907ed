// Programs the front ends' benchmarks run: a busy one that changes the screen each
// retrace while a timer handler ticks a player's worth of OPL2 writes, and two that
// only wait (for a key, for retrace), as the intros do most of their time.
#pragma once
#include "pc/program.h"

extern const pc::Program BusyScreen;
extern const pc::Program KeyWait;
extern const pc::Program RetraceWait;

// A program that would set the clock back: only the machine moves it.
#include "pc/pc.h"

void probe() { pc::detail::run_clock->now_ = 0; }

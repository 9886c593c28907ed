// snowfall: a mode 13h intro in two scenes, each with its own song: the sparkle
// scroller, then the snowfall, then two lines in text mode.
#pragma once
#include "pc/program.h"

extern const pc::Program Snowfall;

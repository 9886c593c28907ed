// TINY, the front ends' test program.
#pragma once
#include "pc/program.h"

extern const pc::Program Tiny;

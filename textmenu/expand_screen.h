// Crunched text screens: characters mixed with one-byte codes for colours, next row
// and runs, expanded straight into the colour text page.
#pragma once
#include <cstdint>

#include "pc/types.h"

// Decodes `count` stream bytes at `source` into the cells from `dest` on.
void ExpandScreen(pc::FarPtr source, pc::FarPtr dest, std::uint16_t count);

// The wavetext program: the off-screen frame, the music, the wave scene, the art
// viewer, the credits.
#pragma once
#include <cstdint>

#include "pc/program.h"

extern std::uint16_t frame;
extern const char memory_message[];
extern const char credits_text[];

std::uint16_t alloc_frame();
void wavetext_main();

extern const pc::Program program;

// The DOS services wavetext calls beside the vectors (pc::getvect, pc::setvect):
// memory (48h) and standard output (40h on handle 1).
#pragma once
#include <cstdint>

#include "pc/types.h"

// The segment of a new block of `paragraphs`, or 0 when DOS has not that much free.
std::uint16_t allocate_paragraphs(std::uint16_t paragraphs);
void write_stdout(pc::FarPtr text, std::uint16_t length);

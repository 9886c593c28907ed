// The wave scene: a floor and a tilted sheet of wavy lines in perspective, blurred
// instead of cleared, with captions flying out of the distance, until Esc.
#pragma once
#include <cstdint>

#include "pc/types.h"

extern const char* const captions[3];
extern std::int16_t phase;
extern std::int16_t depth;
extern std::uint16_t caption_index;
// Where the program's load put caption_font (4096 bytes, 256 glyphs of 16 rows).
extern pc::FarPtr caption_font;

// The 43 wavy lines of the frame for the current phase, as floor and as sheet.
void draw_wave_field(std::uint16_t frame);
// One frame of the loop: the wave field, the black lines, the blur, the caption, the
// copy to the screen after the retrace, the next depth and caption.
void wave_frame(std::uint16_t frame);
void run_wave_scene(std::uint16_t frame);

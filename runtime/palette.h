// The palette unit: fades the VGA DAC to black and back to the palette saved at start,
// one step per displayed frame, each step begun at the start of a vertical retrace.
#pragma once
#include <cstdint>

// DAC entries 0-255 as SavePalette found them: red, green, blue.
extern std::uint8_t SavedPalette[256][3];

// 64 steps: every component of entries 1-255 one unit towards 0.
void FadeOut();
// Copies DAC entries 0-255 into SavedPalette.
void SavePalette();
// 64 steps: every component of entries 0-255 one unit up towards its saved value.
void FadeIn();

// The first scene: the scroll text drawn from the BIOS 8x8 font as a band of red and
// light red dots, one glyph column entering at the right edge per displayed frame.
#pragma once
#include <cstdint>

#include "pc/types.h"

// Row positions of the dots; every entry is 70 while the amplitude is 0.
extern std::int16_t WaveTable[256];
extern const float WaveAmplitude;
// The video BIOS's 8x8 glyph table: 8 bytes a character, bit 7 the leftmost pixel.
extern pc::FarPtr FontTable;
// A length byte, then the text (and a NUL that is never read).
extern const std::uint8_t ScrollText[];
// The palette index of a lit dot is the low byte of an entry.
extern const std::uint16_t SparkleColours[4];
// 1 while a song was started for the running scene: the scene ends with it.
extern std::uint16_t MusicOn;

void MakeWaveTable();
// Asks the video BIOS for its 8x8 glyph table; only in the start-up text mode.
void GetFontPointer();
// A character waits in DOS's standard input (it is not taken).
bool KeyWaiting();
// Scrolls until the song has ended or a key waits, tested after every character.
void RunScroller();

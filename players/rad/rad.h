// The RAD module player (Reality AdLib Tracker, format version 1) on the OPL2 at
// 0x388/0x389: AdPlug's player behind the three operations the program calls.
#pragma once
#include <cstdint>

// Silences and resets the OPL2, reads the tune at offset 0 of `segment` and sets
// playback to its start. Returns 0 when the header is not a version 1 RAD module.
int rad_init_player(std::uint16_t segment);
// One player step; safe inside an interrupt handler. The tune loops for ever.
void rad_play_tick();
// Writes 0 to every OPL2 register 0x20-0xF5, so that no voice sounds.
void rad_end_player();

// The RAD module player (Reality AdLib Tracker, format version 1) on the OPL2 at
// 0x388/0x389, behind the three operations the program calls.
#pragma once
#include <cstdint>

// Silences and resets the OPL2, reads the tune at offset 0 of `segment` and sets
// playback to its start. Returns 0 when it is no version 1 RAD module (or one whose
// parts run past the segment); then ticks play nothing.
int rad_init_player(std::uint16_t segment);
// One player step; safe inside an interrupt handler. The tune loops for ever.
void rad_play_tick();
// Clears every OPL2 register 0x20-0xF5 (levels at their lowest, releases at their
// fastest, keys off) so that no voice sounds, and stops the player: ticks play nothing
// until the next rad_init_player.
void rad_end_player();

// The art viewer: the 71-row art screen scrolled smoothly in text mode with the
// cursor keys under the program's own keyboard handler, a blank band split off at
// the bottom, until Esc.
#pragma once
#include <cstdint>

#include "pc/types.h"

extern std::uint8_t key_state[256];
extern std::uint8_t extended_prefix;
extern pc::FarPtr saved_keyboard_vector;
extern std::uint8_t scroll_row;
extern std::uint16_t start_address;
// Where the program's load put status_band (320 bytes) and art_screen (11360) after it.
extern pc::FarPtr status_band;

void key_interrupt_handler();
void hook_keyboard();
void unhook_keyboard();
void set_line_compare(std::uint16_t value);
void run_art_viewer();

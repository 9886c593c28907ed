// wavetext's music glue: the RAD tune moved onto a paragraph, the player stepped from
// the timer interrupt at 53 Hz, the BIOS clock kept at its own rate meanwhile.
#pragma once
#include <cstdint>

#include "pc/types.h"

// Where the program's load put the tune (13 bytes past a paragraph) and its size.
extern pc::FarPtr tune;
extern std::uint16_t tune_size;
extern pc::FarPtr previous_timer_handler;
extern std::uint16_t timer_divisor;
extern std::uint16_t timer_sum;

void set_timer_rate(std::uint16_t hz);
void reset_timer_rate();
void music_timer_isr();
void hook_music_timer();
void unhook_music_timer();
void rad_music_start();
void rad_music_end();

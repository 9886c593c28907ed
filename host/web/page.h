// What the page's front end asks of the page around it (host/web/page_imports.js): its
// clock and sleep, its keys and buttons, the picture, the sound device and the General
// MIDI synthesizer. The page runs the machine on its own thread and the machine hands
// the browser its turn by sleeping, so nothing here is called while the machine runs.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

// Hands the browser its turn for `ms` milliseconds, or until a key or button comes.
void page_sleep(double ms);
// Takes at most `most` key changes that came in, each the PC code with bit 16 set for a
// press; returns how many.
int page_take_keys(std::uint32_t* changes, int most);
// Whether the pause button or key holds the run.
int page_paused();
// The time of day, in hundredths of a second since midnight.
std::uint32_t page_clock_hundredths();

// A displayed frame: packed RGB, `width` x `height`, shown at emulated second `time`.
void page_show(double number, double time, int width, int height, const std::uint8_t* rgb);
// The next block of sound, interleaved stereo at `rate`; the device plays it in order.
void page_sound(const std::int16_t* lr, std::size_t frames, unsigned rate);
// Whether the page has a sound device (it may not have started yet).
int page_sound_device();
// Seconds of sound the device holds and has not played, or a negative number while it
// takes none (no device, not started, suspended).
double page_sound_level();
// Drops the oldest sound the device holds down to `seconds`.
void page_sound_trim(double seconds);
// Times the device ran dry while playing.
std::uint32_t page_sound_gaps();
// How much sound the device gathers before it plays, and again after running dry.
void page_sound_target(double seconds);
// The program has ended with `status`; what is left of the sound is its end, not a gap.
void page_ended(int status);

// The General MIDI synthesizer the page loaded (only when General MIDI was chosen):
// whether there is one, a complete MIDI message to it, and `frames` of its sound into
// `left` and `right`.
int page_synth_ready(unsigned sample_rate);
void page_synth_message(const std::uint8_t* bytes, std::size_t n);
void page_synth_render(float* left, float* right, std::size_t frames);
}

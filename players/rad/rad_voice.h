// One tune channel on its OPL2 voice: the instrument's registers, the note and its
// key, the volume, and the pitch slides, written through a copy of the registers the
// player has set.
#pragma once
#include <cstdint>

#include "players/rad/rad_tune.h"

namespace rad {

// What the player has written to each register since the tune started.
struct Registers {
  std::uint8_t value[256];
};

void write_register(Registers& r, std::uint8_t reg, std::uint8_t value);

struct Voice {
  bool has_instrument;
  std::uint8_t patch[kInstrumentBytes];  // the instrument's registers (zeros: not defined)
  std::uint8_t volume;                   // 0-64
  std::uint8_t keys;                     // kRelease, kAttack, kDown
  std::uint16_t fnum;                    // the pitch now
  std::uint8_t block;
  // The slides of the current line (0: none), a signed step each tick.
  std::int8_t pitch_step, volume_step, tone_step;
  // The tone slide's goal and speed, kept from line to line.
  std::uint16_t tone_fnum;
  std::uint8_t tone_block, tone_speed;
};

// Loads the instrument's registers (an instrument the tune does not define has all
// of them 0 and volume 0) and sets the voice to strike at its next note.
void load_instrument(Registers& r, Voice& v, int channel, const Tune& t, int number);
// Note 1-12 sounds at `octave` (a key that is down stays down: the note is tied);
// any other note only releases a key that is due to go up.
void play_note(Registers& r, Voice& v, int channel, int note, int octave);
// The carriers' levels for `volume` (0-64; more is 64).
void set_volume(Registers& r, Voice& v, int channel, std::uint8_t volume);
// The pitch `step` f-number units on, carried into the next block past either end of
// the octave; a tone slide stops at its goal.
void slide_pitch(Registers& r, Voice& v, int channel, std::int8_t step, bool to_goal);
// A note 1-12 becomes the tone slide's goal; others leave it.
void set_tone_goal(Voice& v, int note, int octave);
// Sets the tone slide's direction for the pitch now (a speed 0 keeps the last one).
void start_tone_slide(Voice& v, std::uint8_t speed);

// Voice::keys
constexpr std::uint8_t kRelease = 1;  // the key goes up before the next note
constexpr std::uint8_t kAttack = 2;   // the next note strikes anew
constexpr std::uint8_t kDown = 4;

}  // namespace rad

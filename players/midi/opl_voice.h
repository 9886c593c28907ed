// Which of the OPL2's nine voices plays which note, and which voice a new note takes
// when all are busy.
#pragma once
#include <cstdint>

namespace midi {

constexpr int kOplVoices = 9;
constexpr int kPercussionChannel = 9;

struct OplVoice {
  int channel = -1;         // the MIDI channel it sounds for; -1 never used
  std::uint8_t note = 0;    // the key that started it
  int pitch = 0;            // in 1/32 semitones, as played
  std::uint8_t velocity = 0;
  const std::uint8_t* instrument = nullptr;  // the bank record
  const std::uint8_t* loaded = nullptr;      // the operator settings in its registers
  bool second = false;      // the second voice of a double instrument
  bool keyed = false;       // key on
  bool sustained = false;   // key released while the sustain pedal is down
  std::uint32_t age = 0;    // when it was keyed on or off, in voice events
  std::uint32_t moment = 0; // the player's tick it was keyed on in
  std::uint32_t quiet_at = 0; // after key off, the tick by which its release has died away
  // How loud it still is, as the player reckons: its attenuation at key on (dB), how
  // much its carrier's envelope falls each tick, and where that fall stops.
  float level_db = 0, fall_db = 0, floor_db = 0;
  std::uint8_t block_fnum_hi = 0;  // what register B0h holds, less the key bit
};

extern OplVoice g_opl_voice[kOplVoices];
// The player's tick now playing: notes keyed in it have not been heard yet.
extern std::uint32_t g_opl_moment;

// The voice a new note on `channel` takes, or -1 to drop the note: a free voice first
// (the one released longest ago, its tail the quietest), then one held only by the
// pedal, then a second voice of a double instrument, then of the notes keyed before
// this tick the quietest by its envelope's reckoned fall (a decayed drum or piano note
// before a held flute), the lowest and the highest pitched of all that sound (the bass
// line and the top of the tune) counted 12 dB louder, of equals an inner note of a
// chord, then the oldest. Of the notes keyed in this tick, which have not been heard
// yet, only an inner note of a chord is taken (so that a downbeat's drums and tune
// are heard when a chord comes with them), and a drum's voice by a melody note
// before it goes unheard itself.
int OplChooseVoice(int channel);
// A voice for a second voice of a double instrument: only a free one, or -1.
int OplFreeVoice();

}  // namespace midi

// The Standard MIDI File player: plays a song held in the PC's memory from its own
// INT 8 handler, on an OPL2 FM chip or on a General MIDI device behind an MPU-401.
#pragma once
#include <cstdint>

#include "pc/types.h"

// Chooses the device and makes it silent: port 0x388 with mode 0 is an OPL2, port
// 0x330 with mode 2 an MPU-401 in UART mode. Any other mode plays to no device.
void MidiSetDevice(std::uint16_t port, std::uint16_t mode);
// Hooks INT 8 and speeds the timer up to the player's rate. Bit n of `channel_map`
// set leaves MIDI channel n + 1 silent; 0 plays all sixteen as they are.
void MidiInstall(std::uint16_t channel_map);
// Starts a Standard MIDI File (format 0 or 1) at once. The song is read in place,
// from its first byte to at most 64 KiB further; one with a bad header is not played.
// When it ends its notes are released; on the FM chip each voice is then silenced
// outright once its release has died away, as it is while the song plays.
void MidiPlaySong(pc::FarPtr song);
// Releases every note, silences the device, gives INT 8 back (if it still points at
// the player's handler) and puts the timer back at 18.2 Hz. Harmless when not installed.
void MidiShutdown();
// 0xFFFF from the start of a song until all its tracks have ended, 0 otherwise.
std::uint16_t MidiIsPlaying();

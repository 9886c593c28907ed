// The OPL2 back end: General MIDI channel messages played on the chip's nine FM
// voices with the embedded instrument bank, all through the index and data ports.
#pragma once
#include <cstdint>

namespace midi {

// Takes the chip at `port` (index; data at port + 1) into a known, silent state.
void OplReset(std::uint16_t port);
// Channel state back to its defaults (programs, controllers, bend) for a new song.
void OplResetChannels();
// The player's next tick begins: the notes keyed before it have been heard, and a
// voice whose release has died away is silenced outright. False when no voice is
// keyed or still releasing.
bool OplNextTick();
// One channel message: status 0x80-0xEF and its data bytes.
void OplMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
// Keys every voice off; release tails ring out.
void OplReleaseAll();
// Keys every voice off and mutes it at once.
void OplSilence();

}  // namespace midi

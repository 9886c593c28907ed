// The MPU-401 back end: the interface in UART mode, channel messages sent on to the
// General MIDI device byte by byte.
#pragma once
#include <cstdint>

namespace midi {

// Resets the interface at `port` (data; command and status at port + 1) and puts it
// into UART mode; runs with interrupts on, as it waits on the BIOS clock for answers.
// When nothing answers, nothing is sent to it afterwards.
void MpuReset(std::uint16_t port);
// One channel message: status 0x80-0xEF and its data bytes.
void MpuMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
// All Notes Off and All Sound Off on all sixteen channels.
void MpuSilence();

}  // namespace midi

// The BIOS data area at segment 0x40: the fields the keyboard BIOS, the timer and
// DOS share, and their values at power-on.
#pragma once
#include <cstdint>

namespace pc {

class Machine;

// Where the BIOS ROM's routines lie.
constexpr std::uint16_t kBiosSeg = 0xF000;

namespace bda {
constexpr std::uint16_t kSeg = 0x40;
constexpr std::uint16_t kEquipment = 0x10;
constexpr std::uint16_t kMemoryKb = 0x13;
constexpr std::uint16_t kShiftFlags = 0x17;   // shifts and locks in effect
constexpr std::uint16_t kShiftHeld = 0x18;    // left Ctrl/Alt and lock keys held down
constexpr std::uint16_t kBufferHead = 0x1A;   // next key to take
constexpr std::uint16_t kBufferTail = 0x1C;   // where the next key goes
constexpr std::uint16_t kTicks = 0x6C;        // timer ticks since midnight
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
constexpr std::uint16_t kMidnight = 0x70;     // set when the tick count passed midnight
constexpr std::uint16_t kBreak = 0x71;        // bit 7: Ctrl-Break was pressed
constexpr std::uint16_t kBufferStart = 0x80;
constexpr std::uint16_t kBufferEnd = 0x82;
constexpr std::uint16_t kKeyboardMode = 0x96; // grey prefix seen, right Ctrl/Alt, enhanced
// the video BIOS's fields
constexpr std::uint16_t kMode = 0x49, kColumns = 0x4A, kPageSize = 0x4C, kPageStart = 0x4E, kCursorPos = 0x50,
                        kCursorShape = 0x60, kActivePage = 0x62, kCrtcPort = 0x63, kLastRow = 0x84,
                        kCharHeight = 0x85;
}  // namespace bda

// Equipment, memory size, the keyboard buffer (16 words at 0x41E) and the tick
// count for the configured time of day.
void init_bios_data(Machine& m);

}  // namespace pc

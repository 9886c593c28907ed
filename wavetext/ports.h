// The ports and bits wavetext's routines share.
#pragma once
#include <cstdint>

constexpr std::uint16_t kKeyboardData = 0x60;  // the byte the keyboard sent last
constexpr std::uint16_t kPicCommand = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint8_t kDisplayDisabled = 0x01;

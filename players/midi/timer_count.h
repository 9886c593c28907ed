// The interval timer's channel 0 count, as the player reads it: a latch command, then
// the low and the high byte. The count runs down towards the next interrupt.
#pragma once
#include <cstdint>

namespace midi {

std::uint16_t TimerCount();

}  // namespace midi

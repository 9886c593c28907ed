// A busy wait in milliseconds, its loop calibrated against one BIOS timer tick.
#pragma once
#include <cstdint>

// Loop passes per millisecond, measured by CalibrateDelay.
extern std::uint16_t DelayCount;

// Counts the loop passes of one BIOS tick (at runtime start).
void CalibrateDelay();
void Delay(std::uint16_t ms);

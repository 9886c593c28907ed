// An OPL2 register write as the chip needs it, for both players: the index to the
// address port, then 6 status reads (3.3 us: the chip's settle time after an index),
// the value to the data port, then 35 status reads (23 us: its settle time after a
// value). Each read is a bus cycle of about 1 us, so the waits hold on any PC bus.
#pragma once
#include <cstdint>

namespace opl {

constexpr int kReadsAfterIndex = 6;
constexpr int kReadsAfterValue = 35;

// `port` is the address and status port; data is at `port + 1`.
void Write(std::uint16_t port, std::uint8_t reg, std::uint8_t value);

}  // namespace opl

// Both RAD players on a module, each on a machine of its own: the OPL2 register writes
// they make, numbered by the tick they came in (0: rad_init_player's), for comparing
// them write for write.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/program.h"
#include "tests/players/capture_devices.h"

namespace reference {

constexpr std::uint16_t kTuneSeg = 0x3000;

// A machine of its own, in a run, with the module at offset 0 of kTuneSeg (the rest of
// the 64 KiB zero) and an OPL2 that keeps every write.
struct TuneMachine {
  pc::Machine m;
  pc::Run run{m};
  capture::Opl opl;
  explicit TuneMachine(const std::vector<std::uint8_t>& module);
};

struct TickWrite {
  int tick;
  std::uint8_t reg, value;
  bool operator==(const TickWrite&) const = default;
};

struct Played {
  int accepted;  // what init returned
  std::vector<TickWrite> writes;
};

// The module at offset 0 of a segment, the rest of its 64 KiB zero; `ticks` ticks
// after init.
Played play_ours(const std::vector<std::uint8_t>& module, int ticks);
// Nothing when AdPlug's player would crash on the module (adplug_breaks_into_nothing).
std::optional<Played> play_adplug(const std::vector<std::uint8_t>& module, int ticks);

// Empty when the two are the same, else where they part.
std::string first_difference(const Played& ours, const Played& adplug);

}  // namespace reference

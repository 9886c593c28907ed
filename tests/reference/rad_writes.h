// Both RAD players on a module, each on a machine of its own: the OPL2 register writes
// they make, numbered by the tick they came in (0: rad_init_player's), for comparing
// them write for write.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reference {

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

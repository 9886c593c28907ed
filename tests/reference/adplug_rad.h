// AdPlug's RAD player (Debian's libadplug 2.3.3), the reference our player is held to:
// as the programs played it before they had their own, on the OPL2's ports at
// 0x388/0x389, with 2.3.3's OPL3 layout of a version 1 tune folded back onto the one
// chip. Its allocations come zeroed (see adplug_rad.cpp), so that what 2.3.3 leaves
// unset reads 0, as ours has it.
#pragma once
#include <cstdint>
#include <memory>

#include "players/rad/rad_tune.h"

class Crad2Player;

namespace reference {

class AdplugRad {
 public:
  AdplugRad();
  ~AdplugRad();
  // As rad_init_player and rad_play_tick.
  int init(std::uint16_t segment);
  void tick();

 private:
  class Chip;
  std::unique_ptr<Chip> chip_;
  std::unique_ptr<Crad2Player> player_;
};

// True when 2.3.3 would follow a null pointer playing the tune: a pattern break to a
// line past 0 can lead into an order entry without a pattern.
bool adplug_breaks_into_nothing(const rad::Tune& t);

}  // namespace reference

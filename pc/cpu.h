// What the virtual PC keeps of a CPU: the interrupt flag and the code that far
// addresses point at. Interrupt handlers and firmware services are C++ routines,
// each given a far address of its own; the vector table in memory holds those
// addresses, so programs read, replace and chain vectors as on a real PC.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "pc/regs.h"
#include "pc/types.h"

namespace pc {

using Routine = std::function<void(Regs&)>;

class Cpu {
 public:
  bool interrupts_enabled = true;

  // Gives `r` a far address in segment `seg`; `key` (if not null) makes a second
  // registration of the same handler return the same address.
  FarPtr add_routine(std::uint16_t seg, Routine r, const void* key = nullptr);
  // The routine at a far address, or nullptr when no code lies there.
  const Routine* find(FarPtr p) const;

 private:
  std::map<std::uint32_t, Routine> routines_;
  std::map<std::pair<const void*, std::uint16_t>, FarPtr> by_key_;
  std::map<std::uint16_t, std::uint16_t> next_offset_;
};

}  // namespace pc

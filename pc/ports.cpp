#include "pc/ports.h"

namespace pc {

void PortBus::map(std::uint16_t first, std::uint16_t last, PortDevice* dev) {
  for (std::uint32_t p = first; p <= last; ++p) owners_[p] = dev;
}

}  // namespace pc

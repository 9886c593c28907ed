// The I/O port bus: each port belongs to at most one device.
#pragma once
#include <array>
#include <cstdint>

#include "pc/types.h"

namespace pc {

// A device seen from the bus. `now` is the virtual time of the access.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t in(std::uint16_t port, Time now) = 0;
  virtual void out(std::uint16_t port, std::uint8_t value, Time now) = 0;
  // Until when a read of `port` gives the value it gives at `now` and does nothing that
  // a second read would not do, as long as no port is written and no timer fires. The
  // machine answers repeated reads before then itself; each still costs its bus time.
  virtual Time read_holds_until(std::uint16_t /*port*/, Time now) { return now; }
};

class PortBus {
 public:
  void map(std::uint16_t first, std::uint16_t last, PortDevice* dev);
  PortDevice* owner(std::uint16_t port) const { return owners_[port]; }
  // Unmapped ports float high, as on an ISA bus.
  std::uint8_t in(std::uint16_t port, Time now) {
    PortDevice* d = owners_[port];
    return d ? d->in(port, now) : 0xFF;
  }
  void out(std::uint16_t port, std::uint8_t v, Time now) {
    if (PortDevice* d = owners_[port]) d->out(port, v, now);
  }

 private:
  std::array<PortDevice*, 0x10000> owners_{};
};

}  // namespace pc

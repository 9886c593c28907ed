// The I/O port bus: each port belongs to at most one device, mapped under its name.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/types.h"

namespace pc {

// Everything the machine owns besides its own parts: the devices and the mixer, kept in
// Machine::owned and gone with the machine.
class Device {
 public:
  virtual ~Device() = default;
};

// A device seen from the bus. `now` is the virtual time of the access.
class PortDevice : public Device {
 public:
  virtual std::uint8_t in(std::uint16_t port, Time now) = 0;
  virtual void out(std::uint16_t port, std::uint8_t value, Time now) = 0;
  // Until when a read of `port` gives the value it gives at `now` and does nothing that
  // a second read would not do, as long as no port is written and no timer fires. The
  // machine answers repeated reads before then itself; each still costs its bus time.
  virtual Time read_holds_until(std::uint16_t /*port*/, Time now) { return now; }
};

// One access as a trace shows it.
struct PortAccess {
  Time time;
  const char* device;
  bool write;
  std::uint16_t port;
  std::uint8_t value;
};

class PortBus {
 public:
  // Ports first..last belong to `dev`, known as `name` ("vga", "opl2", ...).
  void map(std::uint16_t first, std::uint16_t last, PortDevice* dev, const char* name);
  PortDevice* owner(std::uint16_t port) const { return owners_[port]; }
  // Unmapped ports float high, as on an ISA bus.
  std::uint8_t in(std::uint16_t port, Time now) {
    PortDevice* d = owners_[port];
    return d ? d->in(port, now) : 0xFF;
  }
  void out(std::uint16_t port, std::uint8_t v, Time now) {
    if (PortDevice* d = owners_[port]) d->out(port, v, now);
  }

  // The names of the devices mapped, in the order they were first mapped.
  std::vector<std::string> devices() const;
  // From now on every access to the device's ports is shown to `show` as well, after it
  // happened (a read with the value the device gave). False when no device has that name.
  bool trace(std::string_view device, std::function<void(const PortAccess&)> show);

 private:
  struct Range {
    std::uint16_t first, last;
    PortDevice* dev;
    const char* name;
  };
  std::array<PortDevice*, 0x10000> owners_{};
  std::vector<Range> ranges_;
  std::vector<std::unique_ptr<PortDevice>> tracers_;
};

}  // namespace pc

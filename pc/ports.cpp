/*
 * Mapping records a device twice: as the owner of each port in its range, and as a named range.
 * Tracing looks the name up in the ranges and replaces only the owners with a forwarding wrapper.
 * The ranges keep the real device, so names and later traces still find it.
 */
#include "pc/ports.h"

#include <algorithm>

namespace pc {

namespace {

// Stands on the bus in the traced device's place and hands every access on to it.
class Tracer : public PortDevice {
 public:
  Tracer(PortDevice* dev, const char* name, std::function<void(const PortAccess&)> show)
      : dev_(dev), name_(name), show_(std::move(show)) {}
  std::uint8_t in(std::uint16_t port, Time now) override {
    std::uint8_t v = dev_->in(port, now);
    show_(PortAccess{now, name_, false, port, v});
    return v;
  }
  void out(std::uint16_t port, std::uint8_t value, Time now) override {
    dev_->out(port, value, now);
    show_(PortAccess{now, name_, true, port, value});
  }

 private:
  PortDevice* dev_;
  const char* name_;
  std::function<void(const PortAccess&)> show_;
};

}  // namespace

void PortBus::map(std::uint16_t first, std::uint16_t last, PortDevice* dev, const char* name) {
  // The counter is 32 bits wide so that a range ending at 0xFFFF terminates; 16 bits would wrap to
  // 0.
  for (std::uint32_t p = first; p <= last; ++p) owners_[p] = dev;
  ranges_.push_back(Range{first, last, dev, name});
}

std::vector<std::string> PortBus::devices() const {
  std::vector<std::string> names;
  for (const Range& r : ranges_)
    if (std::find(names.begin(), names.end(), r.name) == names.end()) names.emplace_back(r.name);
  return names;
}

bool PortBus::trace(std::string_view device, std::function<void(const PortAccess&)> show) {
  bool found = false;
  for (const Range& r : ranges_) {
    if (r.name != device) continue;
    found = true;
    tracers_.push_back(std::make_unique<Tracer>(r.dev, r.name, show));
    // Ports since taken by another device, or already behind a tracer, no longer match r.dev and
    // stay as they are.
    for (std::uint32_t p = r.first; p <= r.last; ++p)
      if (owners_[p] == r.dev) owners_[p] = tracers_.back().get();
  }
  return found;
}

}  // namespace pc

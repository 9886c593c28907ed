// The machine's virtual clock, with the one port read it may answer without the machine.
// It is here, beside pc/pc.h, because a program's polling loop reads one port again and
// again: while the device says the value holds and no timer is due, each repeat costs its
// bus cycle and is answered inline. The machine owns the one clock of a run (pc::Run
// points pc::inportb at it) and is the only one that moves it; everyone reads it.
#pragma once
#include <cstdint>

#include "pc/types.h"

namespace pc {

class Machine;
inline std::uint8_t inportb(std::uint16_t port);

class Clock {
 public:
  // One ISA bus cycle: an 8-bit access at 8.33 MHz with its wait states, about 1 us.
  static constexpr Time kBusCycle = kMicrosecond;

  Time now() const { return now_; }

 private:
  friend class Machine;
  friend std::uint8_t inportb(std::uint16_t port);

  // The hold, which only the machine sets (from PortDevice::read_holds_until, never past
  // the host's allowance) and drops (at a write, at a timer). The rule, for the
  // machine's reads and this one alike: a read of `port` at `t` gives the held value.
  void hold(std::uint16_t port, std::uint8_t value, Time until) {
    held_port_ = port;
    held_value_ = value;
    held_until_ = until;
  }
  void drop_hold() { held_until_ = 0; }
  bool holds(std::uint16_t port, Time t) const { return port == held_port_ && t < held_until_; }
  // A read of the held port, one bus cycle on, when it still holds then and no timer is
  // due by then: the machine would only count the access and move the clock, so it is
  // done here. The host's allowance needs no look: the machine never holds past it.
  bool answer(std::uint16_t port, std::uint8_t& value) {
    Time t = now_ + kBusCycle;
    if (!holds(port, t) || t >= *next_timer_) return false;
    now_ = t;
    ++*accesses_;
    value = held_value_;
    return true;
  }

  Time now_ = 0;
  std::uint16_t held_port_ = 0;
  std::uint8_t held_value_ = 0;
  Time held_until_ = 0;
  const Time* next_timer_ = nullptr;  // the machine's next timer, while it is known
  std::uint64_t* accesses_ = nullptr;  // the machine's count of port accesses
};

}  // namespace pc

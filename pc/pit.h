// The 8253/8254 interval timer, channel 0: ports 0x40 (data) and 0x43 (control),
// input clock 1193182 Hz, raising IRQ 0 once per count (divisor 0 means 65536).
#pragma once
#include <cstdint>

#include "pc/ports.h"
#include "pc/scheduler.h"

namespace pc {

class Pic;

class Pit : public PortDevice {
 public:
  static constexpr std::int64_t kInputHz = 1193182;

  Pit(Scheduler& sched, Pic& pic);

  std::uint32_t divisor() const { return divisor_ ? divisor_ : 0x10000; }
  // Interrupts a second at the current divisor.
  double rate_hz() const { return double(kInputHz) / divisor(); }
  Time next_interrupt() const { return timer_.when; }

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;

 private:
  void start(Time now);
  void tick();
  std::uint16_t count_at(Time now) const;

  Scheduler& sched_;
  Pic& pic_;
  Scheduler::Timer& timer_;
  std::uint16_t divisor_ = 0;   // as programmed; 0 = 65536
  std::uint16_t pending_ = 0;   // a count being written
  int access_ = 3;              // 1 lo, 2 hi, 3 lo then hi
  bool want_hi_ = false;        // the next data byte is the high byte
  bool restart_ = false;        // a control word came before this count
  Time epoch_ = 0;              // when the current count began
  std::int64_t periods_ = 0;    // interrupts since epoch_
  int latched_ = -1;            // latched count, read low then high
  bool latch_hi_ = false;
};

}  // namespace pc

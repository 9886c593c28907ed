// The 8253/8254 interval timer, channel 0: ports 0x40 (data) and 0x43 (control),
// input clock 1193182 Hz, its output on IRQ 0 (divisor 0 means 65536). Modes 0 and 4
// count once and interrupt at the end; modes 2 and 3 interrupt once per count, mode 3
// counting down by two in each half of its square wave; modes 1 and 5 wait for a gate
// edge that channel 0's gate, tied high, never gives.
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
  int mode() const { return mode_; }
  // Interrupts a second at the current divisor.
  double rate_hz() const { return double(kInputHz) / divisor(); }

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;

 private:
  bool periodic() const { return mode_ == 2 || mode_ == 3; }
  void start(Time now);
  void tick();
  std::uint16_t count_at(Time now) const;

  Scheduler& sched_;
  Pic& pic_;
  Scheduler::Timer& timer_;
  int mode_ = 3;
  int access_ = 3;              // 1 low byte only, 2 high byte only, 3 low then high
  std::uint16_t divisor_ = 0;   // as programmed; 0 = 65536
  std::uint16_t pending_ = 0;   // a count being written
  bool write_hi_ = false;       // the next data byte written is the high byte
  bool counting_ = true;        // a count has been loaded since the last control word
  bool read_hi_ = false;        // the next data byte read is the high byte
  Time epoch_ = 0;              // when the current count began
  std::int64_t periods_ = 0;    // interrupts since epoch_
  int latched_ = -1;            // a latched count not yet read out, or -1
};

}  // namespace pc

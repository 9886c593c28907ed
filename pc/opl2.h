// The OPL2 FM chip at 0x388 (address / status) and 0x389 (data); its synthesis is
// pc/opl2_synth.h. The chip makes one sample per 72 cycles of its 3.58 MHz
// clock, 49716 a second, on one output. Register writes are stamped with the virtual
// time they happen at; the mixer clocks the chip sample by sample, from the start of
// the run and through silence, applying each write at the sample it belongs to. The
// two timers and the status flags run on virtual time here, so detection and delay
// loops work.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/opl2_synth.h"
#include "pc/ports.h"
#include "pc/types.h"

namespace pc {

class Machine;

class Opl2 : public PortDevice {
 public:
  static constexpr std::uint16_t kAddressPort = 0x388;
  static constexpr std::uint16_t kDataPort = 0x389;
  static constexpr Time kTimer1Tick = 80 * kMicrosecond;
  static constexpr Time kTimer2Tick = 320 * kMicrosecond;
  // What the chip needs between writes: after an index before the value, and after a
  // value before the next index.
  static constexpr Time kIndexSettle = 33 * kMicrosecond / 10;
  static constexpr Time kValueSettle = 23 * kMicrosecond;

  static constexpr unsigned kSampleRate = 49716;

  Opl2();

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;

  // Writes that came sooner after the one before than the chip could take them.
  std::uint64_t early_writes() const { return early_writes_; }

  // --- the mixer's side ---
  // Virtual time of the oldest write the chip has not seen yet, or kNever.
  Time next_write() const { return writes_.empty() ? kNever : writes_.front().time; }
  // Hands the chip every write stamped at or before `t`, without clocking it (for a
  // run that nobody listens to).
  void apply_until(Time t);
  // Clocks the chip through every sample that lies before `t`, each write applied at
  // its sample, and appends the samples to `out`.
  void clock_until(Time t, std::vector<float>& out);
  // Samples clocked so far, and the time of sample n.
  std::uint64_t samples_done() const { return clocked_; }
  static Time sample_time(std::uint64_t n) { return period_time(std::int64_t(n), kSampleRate); }

 private:
  struct Write {
    Time time;
    std::uint8_t reg, value;
  };
  struct Timer {
    Time tick;
    std::uint8_t preset = 0;   // the count it starts from, up to 256
    bool running = false;
    bool masked = false;
    bool flag = false;
    Time next_overflow = kNever;
    Time period() const { return (256 - preset) * tick; }
  };

  void catch_up(Timer& t, Time now);
  void control(std::uint8_t value, Time now);
  void write_register(std::uint8_t reg, std::uint8_t value, Time now);
  std::uint8_t status(Time now);

  Opl2Synth synth_;
  std::vector<std::int16_t> block_;  // samples on their way to the mixer
  std::deque<Write> writes_;
  std::uint64_t clocked_ = 0;
  bool written_ = false;  // a write has reached the core
  std::uint8_t index_ = 0;
  Time index_at_ = -kValueSettle, value_at_ = -kValueSettle;  // the last writes
  std::uint64_t early_writes_ = 0;
  Timer t1_{kTimer1Tick}, t2_{kTimer2Tick};
};

// The chip on the machine at its ports (ports map, ownership, m.opl).
Opl2& install_opl2(Machine& m);

}  // namespace pc

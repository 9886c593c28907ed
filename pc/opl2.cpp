#include "pc/opl2.h"

#include <algorithm>
#include <memory>

#include "pc/machine.h"

namespace pc {

namespace {
__extension__ using Wide = __int128;
constexpr std::uint8_t kTimer1Register = 0x02;
constexpr std::uint8_t kTimer2Register = 0x03;
constexpr std::uint8_t kTimerControl = 0x04;
// The status port: IRQ, timer 1 and timer 2 flags; the low bits read 110 on an OPL2.
constexpr std::uint8_t kIrqFlag = 0x80, kTimer1Flag = 0x40, kTimer2Flag = 0x20;
constexpr std::uint8_t kStatusLowBits = 0x06;
// The timer control register.
constexpr std::uint8_t kResetFlags = 0x80, kMask1 = 0x40, kMask2 = 0x20, kStart2 = 0x02, kStart1 = 0x01;
}  // namespace

Opl2::Opl2() = default;

void Opl2::catch_up(Timer& t, Time now) {
  if (!t.running || t.next_overflow > now) return;
  // The counter reloads from the preset at each overflow.
  Time p = t.period();
  t.next_overflow += ((now - t.next_overflow) / p + 1) * p;
  if (!t.masked) t.flag = true;
}

std::uint8_t Opl2::status(Time now) {
  catch_up(t1_, now);
  catch_up(t2_, now);
  std::uint8_t s = kStatusLowBits;
  if (t1_.flag) s |= kTimer1Flag;
  if (t2_.flag) s |= kTimer2Flag;
  if (t1_.flag || t2_.flag) s |= kIrqFlag;
  return s;
}

std::uint8_t Opl2::in(std::uint16_t port, Time now) {
  return port == kAddressPort ? status(now) : 0xFF;
}

void Opl2::control(std::uint8_t value, Time now) {
  catch_up(t1_, now);
  catch_up(t2_, now);
  if (value & kResetFlags) {  // the other bits are ignored in this write
    t1_.flag = t2_.flag = false;
    return;
  }
  auto set = [now](Timer& t, bool masked, bool start) {
    t.masked = masked;
    if (masked) t.flag = false;
    if (start && !t.running) t.next_overflow = now + t.period();
    if (!start) t.next_overflow = kNever;
    t.running = start;
  };
  set(t1_, value & kMask1, value & kStart1);
  set(t2_, value & kMask2, value & kStart2);
}

void Opl2::write_register(std::uint8_t reg, std::uint8_t value, Time now) {
  switch (reg) {
    case kTimer1Register:
      catch_up(t1_, now);
      t1_.preset = value;
      return;
    case kTimer2Register:
      catch_up(t2_, now);
      t2_.preset = value;
      return;
    case kTimerControl:
      control(value, now);
      return;
    default:
      break;
  }
  writes_.push_back({now, reg, value});
}

void Opl2::out(std::uint16_t port, std::uint8_t value, Time now) {
  if (port == kAddressPort) {
    if (now - value_at_ < kValueSettle) ++early_writes_;
    index_at_ = now;
    index_ = value;
  } else {
    if (now - index_at_ < kIndexSettle) ++early_writes_;
    value_at_ = now;
    write_register(index_, value, now);
  }
}

void Opl2::apply_until(Time t) {
  while (!writes_.empty() && writes_.front().time <= t) {
    synth_.write(writes_.front().reg, writes_.front().value);
    writes_.pop_front();
  }
}

void Opl2::clock_until(Time t, std::vector<float>& out) {
  // Sample n is at sample_time(n); a write lands on the first sample at or after it.
  auto first_at = [](Time when) {
    return std::uint64_t((Wide(when) * kSampleRate + kSecond - 1) / kSecond);
  };
  std::uint64_t end = first_at(t);
  // Until its first write the chip is as at power-on and gives 0; its counters still
  // run, so the first write clocks it through those samples before it lands.
  if (!written_) {
    std::uint64_t idle = writes_.empty() ? end : std::min(end, first_at(writes_.front().time));
    out.insert(out.end(), idle > clocked_ ? idle - clocked_ : 0, 0.0f);
    clocked_ = std::max(clocked_, idle);
    if (clocked_ == end) return;
    block_.resize(clocked_);
    synth_.generate(block_.data(), block_.size());
    written_ = true;
  }
  while (clocked_ < end) {
    while (!writes_.empty() && first_at(writes_.front().time) <= clocked_) {
      synth_.write(writes_.front().reg, writes_.front().value);
      writes_.pop_front();
    }
    std::uint64_t stop = writes_.empty() ? end : std::min(end, first_at(writes_.front().time));
    block_.resize(stop - clocked_);
    synth_.generate(block_.data(), block_.size());
    out.insert(out.end(), block_.begin(), block_.end());
    clocked_ = stop;
  }
}

Opl2& install_opl2(Machine& m) {
  auto dev = std::make_unique<Opl2>();
  Opl2& opl = *dev;
  m.ports.map(Opl2::kAddressPort, Opl2::kDataPort, &opl, "opl2");
  m.owned.push_back(std::move(dev));
  m.opl = &opl;
  return opl;
}

}  // namespace pc

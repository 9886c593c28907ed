#include "pc/pit.h"

#include "pc/pic.h"

namespace pc {

Pit::Pit(Scheduler& sched, Pic& pic) : sched_(sched), pic_(pic), timer_(sched.add([this] { tick(); })) {
  start(0);
}

void Pit::start(Time now) {
  epoch_ = now;
  periods_ = 0;
  timer_.at(epoch_ + period_time(divisor(), kInputHz));
}

void Pit::tick() {
  pic_.raise(0);
  ++periods_;
  timer_.at(epoch_ + period_time(std::int64_t(periods_ + 1) * divisor(), kInputHz));
}

std::uint16_t Pit::count_at(Time now) const {
  __extension__ using Wide = __int128;
  auto clocks = static_cast<std::int64_t>(static_cast<Wide>(now - epoch_) * kInputHz / kSecond);
  return std::uint16_t(divisor() - clocks % divisor());
}

std::uint8_t Pit::in(std::uint16_t port, Time now) {
  if (port != 0x40) return 0xFF;
  std::uint16_t c = latched_ >= 0 ? std::uint16_t(latched_) : count_at(now);
  std::uint8_t v = latch_hi_ ? std::uint8_t(c >> 8) : std::uint8_t(c);
  if (access_ == 3) latch_hi_ = !latch_hi_;
  if (!latch_hi_ || access_ != 3) latched_ = -1;
  return v;
}

void Pit::out(std::uint16_t port, std::uint8_t v, Time now) {
  if (port == 0x43) {
    if ((v >> 6) != 0) return;  // channels 1 and 2 are not wired to anything the programs see
    int access = (v >> 4) & 3;
    if (access == 0) {  // counter latch
      latched_ = count_at(now);
      latch_hi_ = false;
      return;
    }
    access_ = access;
    want_hi_ = access == 2;
    latch_hi_ = access == 2;
    restart_ = true;
    return;
  }
  if (port != 0x40) return;
  if (access_ == 3 && !want_hi_) {
    pending_ = v;
    want_hi_ = true;
    return;
  }
  if (access_ == 1) pending_ = v;
  else if (access_ == 2) pending_ = std::uint16_t(v << 8);
  else pending_ = std::uint16_t(pending_ | v << 8);
  want_hi_ = access_ == 2;
  divisor_ = pending_;
  if (restart_) {
    // a new mode word restarts counting with the new count
    restart_ = false;
    start(now);
  } else {
    // a bare count takes over when the running one reaches its end
    epoch_ = timer_.when;
    periods_ = -1;
  }
}

}  // namespace pc

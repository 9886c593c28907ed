#include "pc/pit.h"

#include "pc/pic.h"

namespace pc {

Pit::Pit(Scheduler& sched, Pic& pic) : sched_(sched), pic_(pic), timer_(sched.add([this] { tick(); })) {
  start(0);
}

void Pit::start(Time now) {
  epoch_ = now;
  periods_ = 0;
  counting_ = true;
  if (mode_ == 1 || mode_ == 5) timer_.cancel();
  else timer_.at(epoch_ + period_time(divisor(), kInputHz));
}

void Pit::tick() {
  pic_.raise(0);
  ++periods_;
  // a one-shot count runs on past zero without another interrupt
  if (periodic()) timer_.at(epoch_ + period_time(std::int64_t(periods_ + 1) * divisor(), kInputHz));
}

std::uint16_t Pit::count_at(Time now) const {
  if (!counting_ || mode_ == 1 || mode_ == 5) return divisor_;
  __extension__ using Wide = __int128;
  auto clocks = static_cast<std::int64_t>(static_cast<Wide>(now - epoch_) * kInputHz / kSecond);
  std::int64_t n = divisor();
  if (mode_ == 2) return std::uint16_t(n - clocks % n);  // n down to 1
  if (mode_ == 3) {
    // each half of the wave counts down by two from the even part of n; an odd count
    // gives the first half one clock more
    std::int64_t k = clocks % n, first = (n + 1) / 2;
    std::int64_t in_half = k < first ? k : k - first;
    return std::uint16_t((n & ~std::int64_t(1)) - 2 * in_half);
  }
  return std::uint16_t(n - clocks);  // modes 0 and 4: down through zero and on
}

std::uint8_t Pit::in(std::uint16_t port, Time now) {
  if (port != 0x40) return 0xFF;
  std::uint16_t c = latched_ >= 0 ? std::uint16_t(latched_) : count_at(now);
  bool high = access_ == 2 || (access_ == 3 && read_hi_);
  if (access_ == 3) read_hi_ = !read_hi_;
  // the latch holds until the reads of its access mode are done
  if (access_ != 3 || !read_hi_) latched_ = -1;
  return high ? std::uint8_t(c >> 8) : std::uint8_t(c);
}

void Pit::out(std::uint16_t port, std::uint8_t v, Time now) {
  if (port == 0x43) {
    if ((v >> 6) != 0) return;  // channels 1 and 2 are not wired to anything the programs see
    int access = (v >> 4) & 3;
    if (access == 0) {  // counter latch: a second one waits until the first is read
      if (latched_ < 0) latched_ = count_at(now);
      return;
    }
    access_ = access;
    mode_ = (v >> 1) & 7;
    if (mode_ > 5) mode_ -= 4;  // 6 and 7 are 2 and 3
    write_hi_ = access == 2;
    read_hi_ = false;
    latched_ = -1;
    // a control word stops the count until a new one is written
    counting_ = false;
    timer_.cancel();
    return;
  }
  if (port != 0x40) return;
  if (access_ == 3 && !write_hi_) {
    pending_ = v;
    write_hi_ = true;
    if (mode_ == 0) timer_.cancel();  // the first byte of a new count stops mode 0
    return;
  }
  if (access_ == 1) pending_ = v;
  else if (access_ == 2) pending_ = std::uint16_t(v << 8);
  else pending_ = std::uint16_t(pending_ | v << 8);
  write_hi_ = access_ == 2;
  divisor_ = pending_;
  if (!counting_ || !periodic()) {
    start(now);  // after a control word, and always in the one-shot modes
  } else {
    // a bare count in a periodic mode takes over when the running one reaches its end
    epoch_ = timer_.when;
    periods_ = -1;
  }
}

}  // namespace pc

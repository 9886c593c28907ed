#include "pc/mpu401.h"

#include "pc/machine.h"

namespace pc {

namespace {
// The status port's other bits float high.
constexpr std::uint8_t kStatusIdleBits = 0x3F;
}  // namespace

Mpu401::Mpu401(const Config& cfg) : cfg_(cfg) {}

void Mpu401::open() {
  if (!out_ && cfg_.midi_out) out_ = cfg_.midi_out();
}

void Mpu401::drain(Time now) {
  while (!fifo_.empty() && fifo_.front() <= now) fifo_.pop_front();
}

std::uint8_t Mpu401::in(std::uint16_t port, Time now) {
  if (port == kDataPort) {
    has_data_ = false;
    return data_;
  }
  drain(now);
  std::uint8_t s = kStatusIdleBits;
  if (fifo_.size() >= kFifoSize) s |= kBusy;
  if (!has_data_) s |= kNoData;
  return s;
}

void Mpu401::answer(std::uint8_t v) {
  data_ = v;
  has_data_ = true;
}

void Mpu401::command(std::uint8_t cmd) {
  if (cmd == kReset) {
    // in UART mode a reset only ends UART mode: nothing answers it
    if (!uart_) answer(kAck);
    uart_ = false;
    return;
  }
  if (uart_) return;  // UART mode hears nothing but a reset
  if (cmd == kUartMode) uart_ = true;
  answer(kAck);
}

void Mpu401::out(std::uint16_t port, std::uint8_t value, Time now) {
  open();
  if (port == kStatusPort) {
    command(value);
    return;
  }
  if (!uart_) return;
  drain(now);
  if (fifo_.size() >= kFifoSize) {
    ++overruns_;
    return;
  }
  // Bytes leave one after another; each takes a byte time on the cable.
  Time start = fifo_.empty() ? now : fifo_.back();
  fifo_.push_back(start + kByteTime);
  cable_.push_back({start + kByteTime, value});
}

void Mpu401::deliver_until(Time t) {
  while (!cable_.empty() && cable_.front().arrives <= t) {
    if (out_) out_->receive(cable_.front().value);
    cable_.pop_front();
  }
}

Mpu401& install_mpu401(Machine& m) {
  auto dev = std::make_unique<Mpu401>(m.config());
  Mpu401& mpu = *dev;
  m.ports.map(Mpu401::kDataPort, Mpu401::kStatusPort, &mpu, "mpu401");
  m.owned.push_back(std::move(dev));
  m.mpu = &mpu;
  return mpu;
}

}  // namespace pc

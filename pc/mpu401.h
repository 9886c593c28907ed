// The MPU-401 MIDI interface at 0x330 (data) and 0x331 (command / status), used in
// UART mode: bytes written to the data port go out on the MIDI cable at 31250 baud
// through a small FIFO. The status port shows bit 6 (DRR) while the FIFO is full and
// bit 7 (DSR) while there is nothing to read. What the cable feeds (pc/midi_out.h) is
// opened at the first reset or byte, so programs that never use MIDI never wait for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "pc/midi_out.h"
#include "pc/ports.h"
#include "pc/types.h"

namespace pc {

class Machine;

struct Config;

class Mpu401 : public PortDevice {
 public:
  static constexpr std::uint16_t kDataPort = 0x330;
  static constexpr std::uint16_t kStatusPort = 0x331;
  static constexpr std::uint8_t kBusy = 0x40;     // DRR: cannot take a byte
  static constexpr std::uint8_t kNoData = 0x80;   // DSR: nothing to read
  static constexpr std::uint8_t kAck = 0xFE;
  static constexpr std::uint8_t kReset = 0xFF;
  static constexpr std::uint8_t kUartMode = 0x3F;
  static constexpr Time kByteTime = 320 * kMicrosecond;  // 10 bits at 31250 baud
  static constexpr std::size_t kFifoSize = 16;

  explicit Mpu401(const Config& cfg);

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;

  bool uart_mode() const { return uart_; }
  // Bytes offered while the FIFO was full, and so lost.
  std::uint64_t overruns() const { return overruns_; }

  // --- the mixer's side ---
  // When the oldest byte not yet handed on has finished its way down the cable, or kNever.
  Time next_byte() const { return cable_.empty() ? kNever : cable_.front().arrives; }
  // Hands every byte that has arrived by `t` to the MIDI OUT.
  void deliver_until(Time t);
  // The synth or port, once opened.
  MidiOut* midi_out() const { return out_.get(); }

 private:
  struct Byte {
    Time arrives;
    std::uint8_t value;
  };
  void open();
  void answer(std::uint8_t v);
  void command(std::uint8_t cmd);
  void drain(Time now);

  const Config& cfg_;
  std::unique_ptr<MidiOut> out_;
  std::deque<Time> fifo_;    // when each byte still in the device has been sent
  std::deque<Byte> cable_;   // bytes sent or on their way, not yet handed on
  std::uint8_t data_ = 0xFF;  // the data port's latch
  bool has_data_ = false;
  bool uart_ = false;
  std::uint64_t overruns_ = 0;
};

// The interface on the machine at its ports (ports map, ownership, m.mpu).
Mpu401& install_mpu401(Machine& m);

}  // namespace pc

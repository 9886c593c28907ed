// Stand-ins for the sound devices that answer the player like the real ones and keep
// what it wrote, stamped with the virtual time.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pc/ports.h"

namespace capture {

// An OPL2 at 0x388/0x389: the status port reads as an idle chip's.
struct Opl : pc::PortDevice {
  struct Write {
    pc::Time time;
    std::uint8_t reg, value;
  };
  std::vector<Write> writes;
  std::array<std::uint8_t, 256> regs{};
  std::uint8_t index = 0;

  std::uint8_t in(std::uint16_t port, pc::Time) override { return port == 0x388 ? 0x06 : 0xFF; }
  void out(std::uint16_t port, std::uint8_t v, pc::Time now) override {
    if (port == 0x388) {
      index = v;
      return;
    }
    regs[index] = v;
    writes.push_back({now, index, v});
  }
  // When a voice's key went on, in order.
  std::vector<pc::Time> key_ons() const {
    std::vector<pc::Time> out;
    std::array<bool, 9> on{};
    for (const Write& w : writes) {
      if (w.reg < 0xB0 || w.reg > 0xB8) continue;
      bool key = w.value & 0x20;
      if (key && !on[w.reg - 0xB0]) out.push_back(w.time);
      on[w.reg - 0xB0] = key;
    }
    return out;
  }
  int keys_down() const {
    int n = 0;
    for (int v = 0; v < 9; ++v) n += (regs[0xB0 + v] & 0x20) != 0;
    return n;
  }
};

// An MPU-401 at 0x330/0x331 that answers its commands and is busy for a while after
// each byte, as a UART sending at 31250 baud is.
struct Mpu : pc::PortDevice {
  static constexpr pc::Time kByteTime = 320 * pc::kMicrosecond;
  std::vector<std::uint8_t> commands, bytes;
  std::vector<pc::Time> times;
  int written_while_busy = 0;
  pc::Time busy_until = 0;
  bool answer = false;

  std::uint8_t in(std::uint16_t port, pc::Time now) override {
    if (port == 0x330) {
      answer = false;
      return 0xFE;
    }
    return std::uint8_t((now < busy_until ? 0x40 : 0) | (answer ? 0 : 0x80));
  }
  void out(std::uint16_t port, std::uint8_t v, pc::Time now) override {
    if (now < busy_until) ++written_while_busy;
    if (port == 0x331) {
      commands.push_back(v);
      answer = true;
      return;
    }
    bytes.push_back(v);
    times.push_back(now);
    busy_until = now + kByteTime;
  }
};

}  // namespace capture

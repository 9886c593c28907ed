// A PC at the DOS prompt for running snowfall's scene procedures directly.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/core/key_script.h"
#include "pc/assemble.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/pc.h"
#include "pc/vga_status.h"

class SceneMachine : public ::testing::Test {
 protected:
  pc::Machine m;
  pc::Run run{m};

  SceneMachine() { pc::assemble(m); }

  void SetMode(std::uint8_t mode) {
    pc::Regs r;
    r.ax = mode;
    pc::int86(0x10, r);
  }
  // The command tail DOS shows the program, in a PSP of the test's own.
  void SetCommandTail(const std::string& tail) {
    m.dos.psp = 0x0700;
    m.mem.b(m.dos.psp, 0x80) = std::uint8_t(tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) m.mem.b(m.dos.psp, std::uint16_t(0x81 + i)) = std::uint8_t(tail[i]);
    m.mem.b(m.dos.psp, std::uint16_t(0x81 + tail.size())) = 0x0D;
  }
  std::uint8_t& Pixel(int row, int col) { return m.mem.b(0xA000, std::uint16_t(row * 320 + col)); }
  // A key (by its key script name) pressed at `t` and released `hold` later.
  void KeyAt(pc::Time t, const std::string& key, pc::Time hold = host::kTapLength) {
    host::play_keys(m, host::parse_key_script("0:+" + key), t);
    host::play_keys(m, host::parse_key_script("0:-" + key), t + hold);
  }
  // Vertical retraces begun by time t.
  static std::int64_t RetracesBy(pc::Time t) {
    pc::vga_beam::Beam b = pc::vga_beam::beam_at(t);
    return std::int64_t(b.frame) - (b.line < pc::vga_beam::kRetraceStart ? 1 : 0);
  }
  static pc::Time RetraceStart(std::int64_t n) {
    return pc::vga_beam::frame_line_time(std::uint64_t(n), pc::vga_beam::kRetraceStart);
  }
};

/*
 * Drives the MPU-401 emulation through its two ports and checks how MIDI bytes are grouped into
 * messages. Two tests call the device directly with times they choose, so its FIFO can be examined
 * at exact instants; a third reaches it through a Machine, where the clock moves as ports are
 * accessed. The last test needs no device: it pushes bytes into a recording MidiOut and compares
 * the messages that come out.
 */
#include "pc/mpu401.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/midi_out.h"

using pc::kMicrosecond;
using pc::Mpu401;
using pc::Time;

namespace {

// cfg stands before mpu because members are initialized in declaration order and mpu is built from
// it.
struct Device {
  pc::Config cfg;
  Mpu401 mpu{cfg};
  std::uint8_t status(Time t = 0) { return mpu.in(Mpu401::kStatusPort, t); }
  std::uint8_t data(Time t = 0) { return mpu.in(Mpu401::kDataPort, t); }
  void command(std::uint8_t c, Time t = 0) { mpu.out(Mpu401::kStatusPort, c, t); }
  void send(std::uint8_t b, Time t) { mpu.out(Mpu401::kDataPort, b, t); }
};

TEST(Mpu401, CommandsAreAcknowledged) {
  struct Case {
    std::vector<std::uint8_t> commands;
    bool answered;  // the last command left an answer
    bool uart;
  };
  const Case cases[] = {
      {{Mpu401::kReset}, true, false},
      {{Mpu401::kReset, Mpu401::kUartMode}, true, true},
      {{Mpu401::kUartMode, Mpu401::kReset}, false, false},  // it leaves UART mode without an answer
      {{Mpu401::kUartMode, Mpu401::kReset, Mpu401::kReset}, true, false},
      {{Mpu401::kUartMode, 0xAC}, false, true},  // UART mode hears only a reset
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.commands.size());
    Device d;
    EXPECT_EQ(d.status() & 0xC0, Mpu401::kNoData);
    for (std::uint8_t c : k.commands) {
      // An answer still waiting is read before the next command goes out, so the checks below see
      // just what the last command left. With UART mode, reset, reset, the first answer is read,
      // the first reset leaves none, and the second reset is sent straight away.
      if (d.status() & Mpu401::kNoData) {
        d.command(c);
        continue;
      }
      d.data();
      d.command(c);
    }
    if (k.answered) {
      EXPECT_EQ(d.status() & 0xC0, 0x00);
      EXPECT_EQ(d.data(), Mpu401::kAck);
    }
    EXPECT_EQ(d.status() & 0xC0, Mpu401::kNoData);
    EXPECT_EQ(d.mpu.uart_mode(), k.uart);
  }
}

TEST(Mpu401, FloodingFillsTheFifoAndItDrainsAtTheByteRate) {
  Device d;
  d.command(Mpu401::kUartMode);
  d.data();
  Time t = 1000 * kMicrosecond;
  // The bytes are all sent at the same instant t, so none can leave in between and busy must
  // appear exactly when the FIFO is full; one byte more counts as an overrun.
  for (std::size_t i = 0; i < Mpu401::kFifoSize; ++i) {
    EXPECT_EQ(d.status(t) & Mpu401::kBusy, 0) << i;
    d.send(0xFE, t);  // active sensing: harmless to any synth
  }
  EXPECT_EQ(d.status(t) & Mpu401::kBusy, Mpu401::kBusy);
  d.send(0xFE, t);
  EXPECT_EQ(d.mpu.overruns(), 1u);
  EXPECT_EQ(d.status(t + Mpu401::kByteTime - 1) & Mpu401::kBusy, Mpu401::kBusy);
  EXPECT_EQ(d.status(t + Mpu401::kByteTime) & Mpu401::kBusy, 0);
  // The bytes come off the cable one byte time apart.
  EXPECT_EQ(d.mpu.next_byte(), t + Mpu401::kByteTime);
  // Bytes due at one, two and three byte times are taken, the last exactly on the limit, so the
  // fourth is next.
  d.mpu.deliver_until(t + 3 * Mpu401::kByteTime);
  EXPECT_EQ(d.mpu.next_byte(), t + 4 * Mpu401::kByteTime);
}

TEST(Mpu401, BusyLoopOnTheMachineWaitsForTheCable) {
  pc::Machine m;
  Mpu401 mpu(m.config());
  m.ports.map(Mpu401::kDataPort, Mpu401::kStatusPort, &mpu, "mpu401");
  m.out(Mpu401::kStatusPort, Mpu401::kUartMode);
  m.in(Mpu401::kDataPort);
  Time start = m.now();
  std::uint64_t accesses = m.port_accesses;
  for (int i = 0; i < 100; ++i) {
    while (m.in(Mpu401::kStatusPort) & Mpu401::kBusy) {
    }
    m.out(Mpu401::kDataPort, 0xFE);
  }
  EXPECT_EQ(mpu.overruns(), 0u);
  // The last 84 bytes each waited for one to leave, a bus cycle a read.
  EXPECT_GE(m.now() - start, 84 * Mpu401::kByteTime);
  // Holds only if nothing but port accesses moved the clock: the busy loop gets no time for free.
  EXPECT_EQ(m.now() - start, Time(m.port_accesses - accesses) * m.port_cost);
}

// Records the messages the byte stream makes.
struct Recorder : pc::MidiOut {
  std::vector<std::vector<std::uint8_t>> got;
  void render(float*, std::size_t, float) override {}
  void message(const std::uint8_t* b, std::size_t n) override { got.emplace_back(b, b + n); }
};

TEST(MidiOut, BytesMakeMessages) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* what;
    Bytes in;
    std::vector<Bytes> out;
  };
  const Case cases[] = {
      {"note on", {0x90, 60, 100}, {{0x90, 60, 100}}},
      {"running status", {0x91, 60, 100, 64, 0, 67, 90}, {{0x91, 60, 100}, {0x91, 64, 0}, {0x91, 67, 90}}},
      {"two-byte messages", {0xC2, 5, 6, 0xD3, 70}, {{0xC2, 5}, {0xC2, 6}, {0xD3, 70}}},
      {"real time inside a message", {0x90, 60, 0xF8, 100}, {{0xF8}, {0x90, 60, 100}}},
      {"sysex", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
      {"sysex ends running status", {0x90, 60, 100, 0xF0, 1, 0xF7, 62, 100}, {{0x90, 60, 100}, {0xF0, 1, 0xF7}}},
      {"stray data", {60, 100, 0xB0, 7, 100}, {{0xB0, 7, 100}}},
      {"status cuts a message", {0x90, 60, 0x80, 60, 0}, {{0x80, 60, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Recorder r;
    // Bytes go in singly, and a fresh Recorder per case keeps running status from carrying over.
    for (std::uint8_t b : k.in) r.receive(b);
    EXPECT_EQ(r.got, k.out);
  }
}

}  // namespace

// How long the mixer takes to render one second of music: an FM tune on all nine
// OPL2 channels, a General MIDI tune of eight voices, and the same FM tune with no
// one listening.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "pc/audio.h"
#include "pc/machine.h"

namespace {

void opl(pc::Machine& m, std::uint8_t reg, std::uint8_t value) {
  m.out(0x388, reg);
  m.out(0x389, value);
}

// Twenty notes a second on every channel, each a two-operator FM voice.
void fm_second(pc::Machine& m, int& step) {
  for (int n = 0; n < 20; ++n, ++step) {
    for (std::uint8_t ch = 0; ch < 9; ++ch) {
      // Key off first: the chip starts an attack only when the key bit goes from 0 to 1, so the
      // held note would otherwise not restart.
      opl(m, std::uint8_t(0xB0 + ch), 0x00);
      opl(m, std::uint8_t(0xA0 + ch), std::uint8_t(0x60 + 13 * ((step + ch) % 8)));
      // Key-on bit, block 2 to 5, high f-number bits 1: channel 5 gets block 3, so 0x20 | 0x0C | 1
      // = 0x2D.
      opl(m, std::uint8_t(0xB0 + ch), std::uint8_t(0x20 | (ch % 4 + 2) << 2 | 1));
    }
    m.wait(50 * pc::kMillisecond);
  }
}

void fm_setup(pc::Machine& m) {
  // Enables waveform selection, which the 0xE0 write below depends on.
  opl(m, 0x01, 0x20);
  for (std::uint8_t ch = 0; ch < 9; ++ch) {
    // Operators come in groups of three, eight apart: channel 4 gives 1 + 8 = 9, so its
    // modulator's first register is 0x29 and its carrier's, three further, 0x2C.
    std::uint8_t op = std::uint8_t(ch % 3 + 8 * (ch / 3));
    const std::uint8_t regs[][2] = {{0x20, 0x21}, {0x23, 0x21}, {0x40, 0x18}, {0x43, 0x00}, {0x60, 0xF3},
                                    {0x63, 0xF3}, {0x80, 0x24}, {0x83, 0x25}, {0xE0, 0x01}};
    for (const auto& r : regs) opl(m, std::uint8_t(r[0] + op), r[1]);
    opl(m, std::uint8_t(0xC0 + ch), 0x06);
  }
}

void BM_FmTune(benchmark::State& state) {
  pc::Machine m;
  pc::Audio& audio = pc::install_sound(m);
  bool listen = state.range(0);
  std::uint64_t frames = 0;
  if (listen) audio.on_samples = [&frames](const std::int16_t*, std::size_t n) { frames += n; };
  fm_setup(m);
  int step = 0;
  for (auto _ : state) fm_second(m, step);
  state.counters["audio_seconds"] = double(state.iterations());
  benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_FmTune)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void midi(pc::Machine& m, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  for (std::uint8_t byte : {a, b, c}) {
    // Bit 6 of the status port is set while the interface cannot take a byte.
    while (m.in(0x331) & 0x40) {
    }
    m.out(0x330, byte);
  }
}

void BM_GeneralMidiTune(benchmark::State& state) {
  pc::Machine m;
  pc::Audio& audio = pc::install_sound(m);
  audio.on_samples = [](const std::int16_t*, std::size_t) {};
  m.out(0x331, 0x3F);
  m.in(0x330);
  int step = 0;
  for (auto _ : state) {
    for (int n = 0; n < 10; ++n, ++step) {
      for (std::uint8_t ch = 0; ch < 8; ++ch) {
        std::uint8_t note = std::uint8_t(48 + (step * 5 + ch * 7) % 24);
        // Releases the previous step's note before the next starts: on channel 0, step 1 releases
        // 48 and plays 53. At step 0 the remainder is negative, so this releases 43, which was
        // never played.
        midi(m, std::uint8_t(0x80 | ch), std::uint8_t(48 + ((step - 1) * 5 + ch * 7) % 24), 0);
        midi(m, std::uint8_t(0x90 | ch), note, 100);
      }
      m.wait(100 * pc::kMillisecond);
    }
  }
  state.counters["audio_seconds"] = double(state.iterations());
}
BENCHMARK(BM_GeneralMidiTune)->Unit(benchmark::kMillisecond);

}  // namespace

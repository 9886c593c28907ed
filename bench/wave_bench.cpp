// Host time of the wave scene: one whole frame (17200 sines, 34400 projections, blur,
// caption, copy), headless on a machine with a VGA, the target being at most 1 ms; and
// one frame's arithmetic (the wave field and the blur) beside a plain loop doing the
// same sines, projections and blur, which it should beat by at least half.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/machine.h"
#include "pc/vga.h"
#include "tests/wavetext/wave_model.h"
#include "wavetext/graphics.h"
#include "wavetext/wave_scene.h"

extern const unsigned char caption_font_bin[];

namespace {

constexpr std::uint16_t kFrame = 0x5000, kFont = 0x7000;

struct WaveMachine {
  pc::Machine m;
  WaveMachine() {
    pc::install_vga(m);
    m.mem.write(pc::FarPtr{kFont, 0}, caption_font_bin, 4096);
    set_mode13h();
    set_font(kFont, 0, 16);
    clear_frame(kFrame, 0);
    depth = 600;
  }
};

void WaveFrame(benchmark::State& state) {
  WaveMachine w;
  for (auto _ : state) wave_frame(kFrame);
}

void WaveArithmetic(benchmark::State& state) {
  WaveMachine w;
  for (auto _ : state) {
    draw_wave_field(kFrame);
    ++phase;
    blur_frame(kFrame);
  }
}

void PlainLoopArithmetic(benchmark::State& state) {
  std::vector<std::uint8_t> frame(64000, 0);
  std::int16_t plain_phase = 0;
  for (auto _ : state) {
    wave_model::draw_field(frame.data(), plain_phase++);
    wave_model::blur(frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
}

}  // namespace

BENCHMARK(WaveFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(WaveArithmetic)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoopArithmetic)->Unit(benchmark::kMicrosecond);

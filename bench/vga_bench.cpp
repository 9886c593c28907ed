// Host time the VGA needs: one rendered frame in each mode (a window shows 70 a
// second), and a second of virtual time of a program waiting for vertical retrace.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "pc/vga.h"

namespace {

void render_frames(benchmark::State& state, std::uint16_t mode) {
  pc::Machine m;
  pc::Vga& v = pc::install_vga(m);
  pc::Regs r;
  r.ax = mode;
  m.interrupt(0x10, r);
  for (std::uint32_t a = 0; a < 0x10000; ++a) m.mem.at(0xA0000 + a) = std::uint8_t(a * 7);
  for (std::uint32_t a = 0; a < 0x8000; ++a) m.mem.at(0xB8000 + a) = std::uint8_t(a * 13);
  for (auto _ : state) benchmark::DoNotOptimize(v.render());
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(render_frames, text, 0x0003);
BENCHMARK_CAPTURE(render_frames, mode13h, 0x0013);

void retrace_waits(benchmark::State& state) {
  pc::Machine m;
  pc::install_vga(m);
  for (auto _ : state) {
    for (int frame = 0; frame < 70; ++frame) {
      while (m.in(0x3DA) & 0x08) {
      }
      while (!(m.in(0x3DA) & 0x08)) {
      }
    }
  }
  state.counters["x real time"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(retrace_waits);

}  // namespace

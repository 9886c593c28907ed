// Host time of one wave-scene frame (17200 sines, 34400 projections, blur, caption,
// copy), headless on a machine with a VGA; the target is at most 1 ms.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "pc/vga.h"
#include "wavetext/graphics.h"
#include "wavetext/wave_scene.h"

extern const unsigned char caption_font_bin[];

static void WaveFrame(benchmark::State& state) {
  pc::Machine m;
  pc::install_vga(m);
  constexpr std::uint16_t kFrame = 0x5000, kFont = 0x7000;
  m.mem.write(pc::FarPtr{kFont, 0}, caption_font_bin, 4096);
  set_mode13h();
  set_font(kFont, 0, 16);
  clear_frame(kFrame, 0);
  depth = 600;
  for (auto _ : state) wave_frame(kFrame);
}
BENCHMARK(WaveFrame)->Unit(benchmark::kMicrosecond);

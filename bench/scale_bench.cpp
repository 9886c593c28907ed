// The window's CPU drawing (RowScaler), as it does it without a GPU: a whole changed frame
// from the picture's packed RGB to the window's pixels, for the default window and full
// screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/window/row_scaler.h"

namespace {

void sharp_scale(benchmark::State& state) {
  const int sw = int(state.range(0)), sh = int(state.range(1)), ow = int(state.range(2)), oh = int(state.range(3));
  std::vector<std::uint8_t> src(std::size_t(sw) * std::size_t(sh) * 3);
  std::vector<std::uint32_t> out(std::size_t(ow) * std::size_t(oh));
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i * 2654435761u >> 24);
  host::RowScaler s;
  s.configure(sw, sh, ow, oh);
  for (auto _ : state) {
    s.draw(src.data(), 0, sh, out.data(), std::size_t(ow));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(sharp_scale)
    ->Args({720, 400, 720, 540})
    ->Args({320, 200, 720, 540})
    ->Args({720, 400, 1440, 1080})
    ->Args({320, 200, 1440, 1080})
    ->Args({320, 200, 1024, 768})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The RAD players' own work: wavetext's tune a tick at a time, ours and AdPlug's (the
// reference), each writing to an OPL2 that only keeps the writes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "players/rad/rad.h"
#include "tests/reference/adplug_rad.h"
#include "tests/reference/rad_writes.h"
#include "text/asset_file.h"

namespace {

std::vector<std::uint8_t> tune() {
  std::string bytes = tools::read_file(TUNE_RAD);
  return {bytes.begin(), bytes.end()};
}

void BM_OurRadPlayerTick(benchmark::State& state) {
  reference::TuneMachine rig(tune());
  rad_init_player(reference::kTuneSeg);
  for (auto _ : state) {
    rad_play_tick();
    if (rig.opl.writes.size() > 100000) rig.opl.writes.clear();
  }
}
BENCHMARK(BM_OurRadPlayerTick);

void BM_AdplugRadPlayerTick(benchmark::State& state) {
  reference::TuneMachine rig(tune());
  reference::AdplugRad player;
  player.init(reference::kTuneSeg);
  for (auto _ : state) {
    player.tick();
    if (rig.opl.writes.size() > 100000) rig.opl.writes.clear();
  }
}
BENCHMARK(BM_AdplugRadPlayerTick);

}  // namespace

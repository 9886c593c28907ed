// The RAD players' own work: wavetext's tune a tick at a time, ours and AdPlug's (the
// reference), each writing to an OPL2 that only keeps the writes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/program.h"
#include "players/rad/rad.h"
#include "tests/players/capture_devices.h"
#include "tests/reference/adplug_rad.h"
#include "text/asset_file.h"

namespace {

constexpr std::uint16_t kTuneSeg = 0x3000;

struct Rig {
  pc::Machine m;
  pc::Run run{m};
  capture::Opl opl;
  Rig() {
    m.ports.map(0x388, 0x389, &opl, "opl2");
    std::string tune = tools::read_file(TUNE_RAD);
    m.mem.write(pc::FarPtr{kTuneSeg, 0}, tune.data(), tune.size());
  }
};

void BM_OurRadPlayerTick(benchmark::State& state) {
  Rig rig;
  rad_init_player(kTuneSeg);
  for (auto _ : state) {
    rad_play_tick();
    if (rig.opl.writes.size() > 100000) rig.opl.writes.clear();
  }
}
BENCHMARK(BM_OurRadPlayerTick);

void BM_AdplugRadPlayerTick(benchmark::State& state) {
  Rig rig;
  reference::AdplugRad player;
  player.init(kTuneSeg);
  for (auto _ : state) {
    player.tick();
    if (rig.opl.writes.size() > 100000) rig.opl.writes.clear();
  }
}
BENCHMARK(BM_AdplugRadPlayerTick);

}  // namespace

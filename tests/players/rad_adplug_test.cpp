// Our RAD player against AdPlug's, as the programs played it before: the same OPL2
// writes in the same ticks, on wavetext's tune, on modules made at random and on
// damaged ones, which both must refuse alike or play alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/reference/rad_writes.h"
#include "tests/reference/random_rad.h"
#include "text/asset_file.h"

namespace {

std::vector<std::uint8_t> committed_tune() {
  std::string bytes = tools::read_file(TUNE_RAD);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> random_module(std::mt19937& rng) {
  return reference::random_rad_module([&] { return std::uint8_t(rng()); });
}

TEST(RadAgainstAdplug, TheTuneTwiceThrough) {
  // 72 s a loop at wavetext's 53 ticks a second
  constexpr int kTicks = 2 * 72 * 53 + 100;
  std::vector<std::uint8_t> tune = committed_tune();
  reference::Played ours = reference::play_ours(tune, kTicks);
  auto adplug = reference::play_adplug(tune, kTicks);
  ASSERT_TRUE(adplug);
  EXPECT_EQ(reference::first_difference(ours, *adplug), "");
  EXPECT_EQ(ours.accepted, 1);
  EXPECT_GT(ours.writes.size(), 50000u);
  EXPECT_GT(ours.writes.back().tick, kTicks - 20) << "it plays on to the end";
}

TEST(RadAgainstAdplug, ModulesMadeAtRandom) {
  constexpr int kModules = 400, kTicks = 1000;
  int compared = 0;
  for (int seed = 0; seed < kModules; ++seed) {
    std::mt19937 rng{std::uint32_t(seed)};
    std::vector<std::uint8_t> module = random_module(rng);
    auto adplug = reference::play_adplug(module, kTicks);
    if (!adplug) continue;  // AdPlug would crash on it
    ++compared;
    reference::Played ours = reference::play_ours(module, kTicks);
    ASSERT_EQ(reference::first_difference(ours, *adplug), "") << "module of seed " << seed;
    ASSERT_EQ(ours.accepted, 1) << "module of seed " << seed;
  }
  EXPECT_GT(compared, kModules * 9 / 10);
}

// Bytes changed, mostly in the header, instruments and order list, and now and then the
// module cut short: refused by both, or played alike.
TEST(RadAgainstAdplug, DamagedModules) {
  constexpr int kModules = 1500, kTicks = 300;
  int refused = 0, played = 0;
  for (int seed = 0; seed < kModules; ++seed) {
    std::mt19937 rng{std::uint32_t(100000 + seed)};
    std::vector<std::uint8_t> module = seed % 10 ? random_module(rng) : committed_tune();
    for (int flips = 1 + int(rng() % 4); flips > 0; --flips) {
      std::size_t at = rng() % 3 ? rng() % std::min<std::size_t>(module.size(), 120) : rng() % module.size();
      module[at] = rng() % 2 ? std::uint8_t(rng()) : std::uint8_t(module[at] ^ (1 << (rng() % 8)));
    }
    if (rng() % 5 == 0) module.resize(rng() % module.size());
    auto adplug = reference::play_adplug(module, kTicks);
    if (!adplug) continue;
    reference::Played ours = reference::play_ours(module, kTicks);
    ASSERT_EQ(reference::first_difference(ours, *adplug), "") << "damaged module of seed " << seed;
    ++(ours.accepted ? played : refused);
  }
  EXPECT_GT(refused, kModules / 4);
  EXPECT_GT(played, kModules / 10);
}

}  // namespace

#include "pc/opl2_synth.h"

#include <gtest/gtest.h>

#include "tests/oracle/opl2_streams.h"

namespace {

TEST(Opl2Synth, RandomStreamsSampleForSample) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    const std::uint64_t samples = 1'000'000;
    Opl2Stream s = random_stream(seed, samples);
    Opl2Comparison c = compare(s, samples);
    EXPECT_EQ(c.differ_at, samples);
    EXPECT_GT(c.sounding, samples / 2);
    std::printf("sounding %llu\n", (unsigned long long)c.sounding);
  }
}

}  // namespace

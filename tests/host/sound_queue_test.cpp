// The sound queue between the machine and the device: every frame comes out once and
// in order, a dry queue is one counted gap, and the capacity and trims drop the oldest.
#include "host/window/sound_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using host::SoundQueue;

// Frames whose left and right samples both carry their number from `first`.
std::vector<std::int16_t> Numbered(int first, int frames) {
  std::vector<std::int16_t> v;
  for (int i = 0; i < frames; ++i) v.insert(v.end(), {std::int16_t(first + i), std::int16_t(first + i)});
  return v;
}

std::vector<std::int16_t> Pull(SoundQueue& q, int frames) {
  // Filled with -1, which is neither silence nor a frame number used here, so a sample that pull
  // leaves unwritten fails the comparison.
  std::vector<std::int16_t> v(std::size_t(frames) * 2, -1);
  q.pull(v.data(), std::size_t(frames));
  return v;
}

TEST(SoundQueue, FramesComeOutInOrderAcrossTheRingsEnd) {
  SoundQueue q(10);
  // In all 35 frames pass through a queue of 10, so its space must be reused without losing or
  // reordering a frame.
  for (int round = 0; round < 5; ++round) {
    auto in = Numbered(round * 7, 7);
    q.push(in.data(), 7);
    EXPECT_EQ(Pull(q, 7), in) << "round " << round;
  }
  EXPECT_EQ(q.counts().gaps, 0u);
  EXPECT_EQ(q.counts().played, 35u);
}

TEST(SoundQueue, WaitsForItsPrefillThenCountsOneGapWhenDry) {
  SoundQueue q(100);
  q.set_prefill(8);
  auto a = Numbered(1, 6);
  q.push(a.data(), 6);
  EXPECT_EQ(Pull(q, 4), std::vector<std::int16_t>(8, 0)) << "silence until the prefill is there";
  EXPECT_EQ(q.counts().gaps, 0u) << "not started yet: no gap";
  auto b = Numbered(7, 4);
  q.push(b.data(), 4);
  // Ten frames are queued, past the prefill of 8. Asking for 12 gives frames 1 to 10 and two of
  // silence: one gap, two gap frames.
  std::vector<std::int16_t> got = Pull(q, 12);
  std::vector<std::int16_t> want = Numbered(1, 10);
  want.resize(24, 0);
  EXPECT_EQ(got, want);
  EXPECT_EQ(q.counts().gaps, 1u);
  EXPECT_EQ(q.counts().gap_frames, 2u);
  // Four frames are below the prefill of 8, so they stay queued, and this wait adds no second gap.
  auto c = Numbered(11, 4);
  q.push(c.data(), 4);
  EXPECT_EQ(Pull(q, 4), std::vector<std::int16_t>(8, 0)) << "after the gap it waits for the prefill again";
  EXPECT_EQ(q.counts().gaps, 1u);
}

TEST(SoundQueue, DrainingEndsWithoutAGap) {
  SoundQueue q(100);
  auto a = Numbered(1, 3);
  q.push(a.data(), 3);
  // Once draining, running short is the expected end: three frames, then two of silence, with no
  // gap counted.
  q.set_draining();
  std::vector<std::int16_t> want = Numbered(1, 3);
  want.resize(10, 0);
  EXPECT_EQ(Pull(q, 5), want);
  EXPECT_EQ(q.counts().gaps, 0u);
}

TEST(SoundQueue, CapacityAndTrimDropTheOldest) {
  struct Case {
    const char* what;
    // A negative trim_to means the case makes no trim call.
    int pushed, trim_to;
    int first_left;
    std::uint64_t dropped;
  } cases[] = {
      {"within capacity", 8, -1, 1, 0},
      {"one push over capacity", 13, -1, 4, 3},
      {"trimmed to 4", 8, 4, 5, 4},
      {"trim above the level does nothing", 5, 9, 1, 0},
  };
  for (const Case& c : cases) {
    SoundQueue q(10);
    auto in = Numbered(1, c.pushed);
    q.push(in.data(), std::size_t(c.pushed));
    if (c.trim_to >= 0) q.trim_to(std::size_t(c.trim_to));
    EXPECT_EQ(q.counts().dropped, c.dropped) << c.what;
    // Read before pulling, so that Pull asks for exactly what is left and no silence is added. For
    // 13 frames pushed into 10, frames 1 to 3 are dropped and 4 to 13 remain.
    std::size_t left = q.level();
    EXPECT_EQ(Pull(q, int(left)), Numbered(c.first_left, int(left))) << c.what;
  }
}

TEST(SoundQueue, PausedKeepsTheQueueMutedDrainsItSilently) {
  SoundQueue q(100);
  auto in = Numbered(1, 8);
  q.push(in.data(), 8);
  q.set_paused(true);
  EXPECT_EQ(Pull(q, 4), std::vector<std::int16_t>(8, 0));
  EXPECT_EQ(q.level(), 8u);
  q.set_paused(false);
  EXPECT_EQ(Pull(q, 4), Numbered(1, 4));
  // Four frames remain here. Unlike the paused pull, which left the level at 8, the muted one
  // returns silence and still uses them up.
  q.set_muted(true);
  EXPECT_EQ(Pull(q, 4), std::vector<std::int16_t>(8, 0));
  EXPECT_EQ(q.level(), 0u) << "muted sound still passes in time";
  EXPECT_EQ(q.counts().gaps, 0u);
}

}  // namespace

#include "host/core/when.h"

#include <gtest/gtest.h>

#include "pc/vga.h"

namespace {

using host::When;

TEST(When, FrameShownAtAMoment) {
  const struct {
    When when;
    std::uint64_t frame;
  } cases[] = {
      {{When::kSeconds, 0, 0}, 1},  // before the first frame ends: the first
      {{When::kSeconds, pc::Vga::frame_end(1), 0}, 1},
      {{When::kSeconds, pc::Vga::frame_end(2) - 1, 0}, 1},
      {{When::kSeconds, pc::Vga::frame_end(2), 0}, 2},
      {{When::kSeconds, 10 * pc::kSecond, 0}, 700},  // 70.086 frames a second, the first ending at 12.7 ms
      {{When::kFrame, 0, 175}, 175},
  };
  for (const auto& c : cases) EXPECT_EQ(host::frame_shown_at(c.when), c.frame) << c.when.time;
}

}  // namespace

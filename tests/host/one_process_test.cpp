// Programs run one after the other in one process, each on a machine of its own, as the
// front end runs them: every run starts as a freshly loaded program, music included,
// whatever the run before it left behind (here: a time limit in the middle of a song).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/core/options.h"
#include "host/core/session.h"
#include "snowfall/snowfall.h"
#include "textmenu/textmenu.h"
#include "wavetext/wavetext.h"

namespace {

struct Ran {
  int status;
  double loudness;  // RMS of the left channel over the case's stretch
  double timer_hz;  // the rate the music's timer handler runs at, when the run ended
};

Ran RunOnce(const pc::Program& program, const char* keys, double until_s, double from_s) {
  host::Options o;
  o.headless = true;
  o.keys = host::parse_key_script(keys);
  o.until = host::When{host::When::kSeconds, pc::Time(until_s * double(pc::kSecond))};
  host::Session session(o, program, 0);
  std::vector<std::int16_t> left;
  session.play = [&left](const std::int16_t* lr, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) left.push_back(lr[2 * i]);
  };
  Ran r{session.run(), 0, 0};
  r.timer_hz = session.machine().pit.rate_hz();
  auto a = std::size_t(from_s * 48000);
  double sum = 0, mean = 0;
  for (std::size_t i = a; i < left.size(); ++i) mean += left[i];
  mean /= double(left.size() - a);
  for (std::size_t i = a; i < left.size(); ++i) sum += (left[i] - mean) * (left[i] - mean);
  r.loudness = std::sqrt(sum / double(left.size() - a));
  return r;
}

TEST(OneProcess, EveryProgramRunHasItsMusicWhateverRanBefore) {
  struct Case {
    const char* name;
    const pc::Program& program;
    const char* keys;
    double until_s, from_s;  // the run ends at until_s; music is listened to from from_s
    double timer_hz;
  } cases[] = {
      {"textmenu, stopped in the menu", Textmenu, "2.5:Space", 6, 1, 145.65},
      {"textmenu again", Textmenu, "2.5:Space", 6, 1, 145.65},
      {"snowfall's scroller", Snowfall, "", 5, 1, 145.65},
      {"wavetext's waves", program, "", 4, 1, 53.0},
      {"textmenu after them", Textmenu, "", 4, 1, 145.65},
      {"snowfall after textmenu", Snowfall, "", 5, 1, 145.65},
  };
  for (const Case& c : cases) {
    Ran r = RunOnce(c.program, c.keys, c.until_s, c.from_s);
    EXPECT_EQ(r.status, host::kStatusUntil) << c.name;
    EXPECT_GT(r.loudness, 300) << c.name << ": no music";
    EXPECT_NEAR(r.timer_hz, c.timer_hz, 0.1) << c.name << ": the player's timer does not run";
  }
}

}  // namespace

// Programs run one after the other in one process, each on a machine of its own, as the
// front end runs them: every run starts as a freshly loaded program, music included,
// whatever the run before it left behind (here: a time limit in the middle of a song),
// and gives the same frames, sound and output byte for byte as its first run did.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/session.h"
#include "snowfall/snowfall.h"
#include "tests/host/headless_walk.h"
#include "textmenu/textmenu.h"
#include "wavetext/wavetext.h"

namespace {

struct Ran {
  int status;
  double loudness;  // RMS of the left channel over the case's stretch
  double timer_hz;  // the rate the music's timer handler runs at, when the run ended
};

Ran RunOnce(const pc::Program& program, const char* keys, double until_s, double from_s) {
  const host::Options o = HeadlessWalk(keys, until_s);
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

// What a run gave, each stream as its length and an FNV-1a hash of its bytes.
struct Digest {
  std::uint64_t frames = 0, frame_hash = 0, sound_bytes = 0, sound_hash = 0, output_bytes = 0, output_hash = 0,
                last_screen = 0;
  int status = 0;
  friend bool operator==(const Digest&, const Digest&) = default;
};

void add(std::uint64_t& hash, const void* data, std::size_t n) {
  if (hash == 0) hash = 0xcbf29ce484222325;
  for (std::size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<const std::uint8_t*>(data)[i]) * 0x100000001b3;
}

// Every displayed frame, as rendered, and the sound.
class Hashes : public host::Capture {
 public:
  explicit Hashes(Digest& d) : d_(d) {}
  bool wants(std::uint64_t) const override { return true; }
  void frame(const pc::Frame& f) override {
    ++d_.frames;
    add(d_.frame_hash, f.rgb.data(), f.rgb.size());
    add(d_.frame_hash, f.raw.data(), f.raw.size());
  }
  bool wants_sound() const override { return true; }
  void sound(const std::int16_t* lr, std::size_t frames) override {
    d_.sound_bytes += 4 * frames;
    add(d_.sound_hash, lr, 4 * frames);
  }
  void finish(const pc::Frame& last) override { add(d_.last_screen, last.rgb.data(), last.rgb.size()); }

 private:
  Digest& d_;
};

struct Walk {
  const char* name;
  const pc::Program& program;
  const char* keys;
  double until_s;
};

Digest RunWalk(const Walk& w) {
  const host::Options o = HeadlessWalk(w.keys, w.until_s);
  host::Session session(o, w.program, 0);
  Digest d;
  session.add_capture(std::make_unique<Hashes>(d));
  session.machine().on_stdout = [&d](std::string_view bytes) {
    d.output_bytes += bytes.size();
    add(d.output_hash, bytes.data(), bytes.size());
  };
  d.status = session.run();
  return d;
}

// A, then B, then A again, for each pair, and every run of a program the same byte for
// byte as its first: T S T W T W S W S T S holds each ordered pair as A B A.
TEST(OneProcess, ARunAfterAnotherProgramIsTheSameByteForByte) {
  const Walk textmenu{"textmenu", Textmenu, "2.5:Space,3.5:Down,4:Enter,5.5:Esc", 6};  // title, menu, a page
  const Walk snowfall{"snowfall", Snowfall, "2:Space,3:Esc", 4};  // both scenes, the end
  const Walk wavetext{"wavetext", program, "2:Esc,3:PgDn", 3.5};  // waves, the viewer
  const Walk* order[] = {&textmenu, &snowfall, &textmenu, &wavetext, &textmenu, &wavetext,
                         &snowfall, &wavetext, &snowfall, &textmenu, &snowfall};
  std::map<std::string, Digest> first;
  const Walk* before = nullptr;
  for (const Walk* w : order) {
    Digest d = RunWalk(*w);
    auto [it, fresh] = first.emplace(w->name, d);
    if (fresh) {
      EXPECT_GT(d.frames, 100u) << w->name;
      EXPECT_GT(d.sound_bytes, 0u) << w->name;
    } else {
      EXPECT_TRUE(d == it->second) << w->name << " after " << before->name << " differs from its first run";
    }
    before = w;
  }
}

}  // namespace

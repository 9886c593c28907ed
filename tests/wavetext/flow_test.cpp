#include "wavetext/wavetext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/core/key_script.h"
#include "pc/assemble.h"
#include "pc/audio.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/opl2.h"
#include "pc/vga.h"
#include "wavetext/music.h"

namespace {

constexpr pc::Time kMs = pc::kMillisecond;

struct Flow : ::testing::Test {
  std::string out;
  std::vector<std::int16_t> left;  // the left channel at 48 kHz
  std::unique_ptr<pc::Machine> m;

  void boot(unsigned free_kb) {
    pc::Config cfg;
    cfg.program = "WAVETEXT";
    cfg.free_memory_kb = free_kb;
    m = std::make_unique<pc::Machine>(cfg);
    pc::assemble(*m);
    m->on_stdout = [this](std::string_view s) { out += s; };
    m->audio->on_samples = [this](const std::int16_t* lr, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) left.push_back(lr[2 * i]);
    };
  }
  // Loudness of the sound from `from` to `to` seconds, its mean taken away.
  double rms(double from, double to) {
    auto a = std::size_t(from * 48000), b = std::min(left.size(), std::size_t(to * 48000));
    double mean = 0, sum = 0;
    for (std::size_t i = a; i < b; ++i) mean += left[i];
    mean /= double(b - a);
    for (std::size_t i = a; i < b; ++i) sum += (left[i] - mean) * (left[i] - mean);
    return std::sqrt(sum / double(b - a));
  }
};

TEST_F(Flow, ShortMemoryGivesTheMessageAlone) {
  boot(63);
  pc::FarPtr timer = m->vector(8);
  EXPECT_EQ(pc::run_program(*m, program), 0);
  EXPECT_EQ(out, "MALO MEMORY\r\n");
  EXPECT_EQ(m->vector(8), timer);
  EXPECT_EQ(m->pit.divisor(), 0x10000u);
  EXPECT_TRUE(m->vga->render().text_mode) << "the screen is left alone";
  EXPECT_EQ(m->opl->next_write(), pc::kNever) << "the sound chip is left alone";
}

TEST_F(Flow, MusicThroughBothScenesThenTheCredits) {
  boot(560);
  pc::FarPtr timer = m->vector(8);
  std::uint32_t ticks_before = m->mem.d(0x40, 0x6C);
  host::play_keys(*m, host::parse_key_script("3:Esc,6:Esc"));
  std::vector<std::uint32_t> divisors;  // in the wave scene, then in the viewer
  for (pc::Time t : {1 * pc::kSecond, 4 * pc::kSecond})
    m->sched.add([this, &divisors] { divisors.push_back(m->pit.divisor()); }).at(t);
  EXPECT_EQ(pc::run_program(*m, program), 0);
  EXPECT_EQ(divisors, (std::vector<std::uint32_t>{22512, 22512})) << "the music's 53 Hz";
  double end = double(m->now()) / pc::kSecond;
  EXPECT_NEAR(end, 6.0, 0.1);
  EXPECT_EQ(out,
            "\r\n\r\nCoded By Wicklow Hare \\Frozen Lemonade Society\r\n"
            "ascii: tamsu\\pendrik, pask\\gravel8\r\n ");
  EXPECT_EQ(m->vector(8), timer) << "the BIOS timer handler is back";
  EXPECT_EQ(m->pit.divisor(), 0x10000u) << "at its default rate";
  // the BIOS clock kept its pace while the music played at 53 Hz
  EXPECT_NEAR(double(m->mem.d(0x40, 0x6C) - ticks_before), end * 18.2065, 1.5);
  EXPECT_EQ(tune.off % 16, 0) << "the tune was moved onto a paragraph";
  // sound in the wave scene and in the viewer, none once the program has ended and
  // the output's coupling capacitor has settled
  m->wait(600 * kMs);
  m->audio->flush();
  EXPECT_GT(rms(1.0, 2.9), 500.0);
  EXPECT_GT(rms(3.5, 5.9), 500.0);
  EXPECT_LT(rms(end + 0.4, end + 0.6), 1.0);
}

// Nothing of a run stays for the next in the process: the same keys give the same
// sound and output again, sample for sample.
TEST_F(Flow, ASecondRunInTheProcessSoundsAsTheFirst) {
  auto run_once = [this] {
    left.clear();
    out.clear();
    boot(560);
    host::play_keys(*m, host::parse_key_script("2:Esc,3.5:Esc"));
    EXPECT_EQ(pc::run_program(*m, program), 0);
    m->audio->flush();
    return std::make_pair(left, out);
  };
  auto first = run_once();
  auto second = run_once();
  EXPECT_GT(rms(0.5, 3.0), 500.0);
  EXPECT_TRUE(first == second);
}

TEST_F(Flow, EscHeldIntoTheViewerEndsItAtTheKeysRepeat) {
  boot(560);
  host::play_keys(*m, host::parse_key_script("2:+Esc,4:-Esc"));
  EXPECT_EQ(pc::run_program(*m, program), 0);
  // the viewer's key table starts empty; the repeat sends Esc again after 500 ms
  EXPECT_NEAR(double(m->now()) / pc::kSecond, 2.5, 0.05);
}

}  // namespace

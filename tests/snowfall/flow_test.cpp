// snowfall from the DOS prompt to its exit lines: the arguments, the music device, the
// scene lengths and paces, the keys left behind and the machine as the program leaves it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/run.h"
#include "host/core/key_script.h"
#include "pc/assemble.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/vga.h"
#include "snowfall/snowfall.h"
#include "tests/players/capture_devices.h"
#include "tests/scratch_path.h"

namespace {

struct Probe {
  double t;
  std::uint8_t mode;
  bool ledge;            // the red ledge is on the screen: the snowfall
  std::uint8_t red;      // the red component of the ledge's colour, 0-63
  std::uint32_t picture; // a hash of the mode 13h frame
};

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::vector<Probe> probes;
  std::string row1, row2;
  std::uint16_t cursor = 0;
  std::vector<std::uint16_t> buffered;  // the BIOS keyboard buffer at the end
  pc::FarPtr int8_before, int8_after;
  double timer_hz = 0;
  int opl_key_ons = 0, opl_keys_down = 0;
  std::size_t mpu_bytes = 0;
  double end_s = 0;  // when the program ended

  // When the snowfall scene first showed.
  double SnowStart() const { return FirstSnow() ? FirstSnow()->t : -1; }
  const Probe* FirstSnow() const {
    for (const Probe& p : probes)
      if (p.ledge) return &p;
    return nullptr;
  }
  // Frames a second of the snowfall, from the picture's changes in its first five seconds.
  double SnowPace() const {
    double from = SnowStart() + 0.5, first = -1, last = -1;
    int changes = 0;
    for (std::size_t i = 1; i < probes.size(); ++i) {
      if (probes[i].t <= from || probes[i].t > from + 5 || probes[i].picture == probes[i - 1].picture) continue;
      if (first < 0) first = probes[i].t;
      last = probes[i].t;
      ++changes;
    }
    return (changes - 1) / (last - first);
  }
};

std::string TextRow(pc::Machine& m, int row) {
  std::string s;
  for (int col = 0; col < 80; ++col) s += char(m.mem.b(0xB800, std::uint16_t((row - 1) * 160 + col * 2)));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

Outcome RunSnowfallProgram(const std::string& tail, const char* keys, double limit_s = 60) {
  pc::Config cfg;
  cfg.program = "SNOWFALL";
  cfg.command_tail = tail;
  pc::Machine m(cfg);
  pc::assemble(m);
  capture::Opl opl;
  capture::Mpu mpu;
  m.ports.map(0x388, 0x389, &opl, "opl2");
  m.ports.map(0x330, 0x331, &mpu, "mpu401");
  Outcome o;
  m.on_stdout = [&o](std::string_view bytes) { o.out += bytes; };
  host::play_keys(m, host::parse_key_script(keys));
  pc::Scheduler::Timer* probe = nullptr;
  probe = &m.sched.add([&] {
    Probe p{double(m.now()) / double(pc::kSecond), m.mem.b(0x40, 0x49), false, m.vga->dac.entry(4)[0], 0};
    if (p.mode == 0x13) {
      p.ledge = m.mem.b(0xA000, 150 * 320 + 150) == 4;
      for (unsigned off = 0; off < 64000; ++off) p.picture = p.picture * 31 + m.mem.b(0xA000, std::uint16_t(off));
    }
    o.probes.push_back(p);
    if (p.t < 40) probe->at(m.now() + 50 * pc::kMillisecond);
  });
  probe->at(m.now());
  m.sched.add([] { throw pc::HostStop{-1}; }).at(m.now() + pc::Time(limit_s * double(pc::kSecond)));
  o.int8_before = m.vector(8);
  o.exit_code = pc::run_program(m, Snowfall);
  o.int8_after = m.vector(8);
  o.end_s = double(m.now()) / double(pc::kSecond);
  o.timer_hz = m.pit.rate_hz();
  o.row1 = TextRow(m, 1);
  o.row2 = TextRow(m, 2);
  o.cursor = m.mem.w(0x40, 0x50);
  for (std::uint16_t at = m.mem.w(0x40, 0x1A); at != m.mem.w(0x40, 0x1C); at = at + 2 == 0x3E ? 0x1E : at + 2)
    o.buffered.push_back(m.mem.w(0x40, at));
  o.opl_key_ons = int(opl.key_ons().size());
  o.opl_keys_down = opl.keys_down();
  o.mpu_bytes = mpu.bytes.size();
  return o;
}

const char kExitLines[] = "Quiet Copper Harvest by Zarkwel, alpha ;) test version =))\r\nReleaze candidate\r\n";
constexpr std::uint16_t kSpaceKey = 0x3920, kEscKey = 0x011B;

void ExpectCleanExit(const Outcome& o) {
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out, kExitLines);
  EXPECT_EQ(o.row1, "Quiet Copper Harvest by Zarkwel, alpha ;) test version =))");
  EXPECT_EQ(o.row2, "Releaze candidate");
  EXPECT_EQ(o.cursor, 2 << 8) << "the prompt follows below the two lines";
  EXPECT_EQ(o.int8_after, o.int8_before);
  EXPECT_NEAR(o.timer_hz, 18.2, 0.1);
  EXPECT_EQ(o.opl_keys_down, 0);
}

TEST(SnowfallFlow, ArgumentsChooseTheMusicAndThePace) {
  enum Device { kNone, kOpl, kMpu };
  struct Case {
    const char* tail;
    const char* keys;
    Device device;
    double snow_from, snow_to;  // when the snowfall begins
    double pace;                // its frames a second
  };
  const Case kCases[] = {
      // no music: only the key ends the scroller
      {" -nosound", "3:Space,10:+Esc,11.5:-Esc", kNone, 3.9, 4.3, 1},
      {" -gm", "3:Space,10:+Esc,11.5:-Esc", kMpu, 3.9, 4.3, 1},
      // the scroller lasts its song: 0.9 s of fade, 21 s, the rest of a character, 0.9 s
      {"", "29:Esc", kOpl, 22.8, 23.1, 10},
      {" -NOSOUND", "29:+Esc,30.5:-Esc", kOpl, 22.8, 23.1, 1},
      {" -gm2", "29:+Esc,30.5:-Esc", kOpl, 22.8, 23.1, 1},
      // a key during the first fade ends the scroller after its first character
      {" -nosound", "0.3:Space,8:+Esc,9.5:-Esc", kNone, 1.9, 2.1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("\"" + std::string(c.tail) + "\"");
    Outcome o = RunSnowfallProgram(c.tail, c.keys);
    ExpectCleanExit(o);
    EXPECT_GE(o.SnowStart(), c.snow_from);
    EXPECT_LE(o.SnowStart(), c.snow_to);
    ASSERT_TRUE(o.FirstSnow());
    EXPECT_EQ(o.FirstSnow()->red, 42) << "the snowfall shows in the default colours at once";
    EXPECT_NEAR(o.SnowPace(), c.pace, c.pace * 0.1);
    EXPECT_EQ(o.opl_key_ons > 0, c.device == kOpl);
    EXPECT_EQ(o.mpu_bytes > 0, c.device == kMpu);
  }
}

TEST(SnowfallFlow, WithoutKeysTheSongsSetTheLength) {
  // the snowfall lasts until the second song's tempo track ends, 1092 s after it starts
  Outcome o = RunSnowfallProgram("", "", 1200);
  ExpectCleanExit(o);
  EXPECT_NEAR(o.end_s, o.SnowStart() + 1092.3 + 0.9, 0.2);
}

TEST(SnowfallFlow, KeysStayInTheBiosBuffer) {
  Outcome o = RunSnowfallProgram(" -nosound", "3:Space,6:+Esc,7.5:-Esc");
  ExpectCleanExit(o);
  ASSERT_GE(o.buffered.size(), 2u);
  EXPECT_EQ(o.buffered[0], kSpaceKey) << "the key that ended the scroller";
  EXPECT_EQ(o.buffered[1], kEscKey) << "the Esc that ended the snowfall";
}

TEST(SnowfallFlow, RunsHeadlessFromTheFrontEnd) {
  std::string shot = ScratchPath("snowfall_exit.txt");
  std::string keys = "--keys=3:Space,8:+Esc,9.5:-Esc", screenshot = "--screenshot=exit:" + shot;
  const char* argv[] = {"snowfall", "--headless", keys.c_str(), screenshot.c_str(), "--until=60"};
  EXPECT_EQ(host::run(5, const_cast<char**>(argv), Snowfall), 0);
  std::ifstream in(shot);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().substr(0, 77), "Quiet Copper Harvest by Zarkwel, alpha ;) test version =))\nReleaze candidate\n");
  std::remove(shot.c_str());
}

TEST(SnowfallFlow, CtrlBreakLeavesNoMusicBehind) {
  // DOS's input status check in the scroller sees the break at once
  Outcome o = RunSnowfallProgram("", "5:Ctrl+Break");
  EXPECT_EQ(o.exit_code, 255);
  EXPECT_GT(o.opl_key_ons, 0);
  EXPECT_EQ(o.opl_keys_down, 0) << "every note released";
  EXPECT_EQ(o.int8_after, o.int8_before);
  EXPECT_NEAR(o.timer_hz, 18.2, 0.1);
}

}  // namespace

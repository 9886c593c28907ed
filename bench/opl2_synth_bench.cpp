// Our FM synthesis beside the library core it replaced (the oracle), in one run, on the
// same register streams: the programs' songs as they write them (traced from headless
// runs at build time), silence, nine held notes, and a song in the window's bursts (about
// 710 samples after a 14 ms sleep, as a frame gives them). Each stream runs on both
// cores; their samples are compared, and the figures are ns a sample for each and the
// ratio, the better of three rounds. Random streams bring the comparison past 40
// million samples. A figure, never a failure: the exit status is 1 only when the two
// differ.
//   bench_opl2_synth [TRACE_DIR]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pc/opl2_synth.h"
#include "tests/oracle/opl2_oracle.h"
#include "tests/oracle/opl2_streams.h"

namespace {

constexpr std::uint64_t kRate = 49716;

// A --trace=opl2 log: "SECONDS opl2 out 388 XX" sets the index, "... out 389 YY" writes
// it; each write lands on the first sample at or after its time.
Opl2Stream read_trace(const std::string& path, std::uint64_t& last) {
  Opl2Stream s;
  std::ifstream in(path);
  std::string line;
  unsigned index = 0;
  while (std::getline(in, line)) {
    unsigned long long sec, nano;
    unsigned port, value;
    if (std::sscanf(line.c_str(), "%llu.%9llu opl2 out %x %x", &sec, &nano, &port, &value) != 4) continue;
    if (port == 0x388) {
      index = value;
      continue;
    }
    unsigned long long ns = sec * 1'000'000'000ull + nano;
    std::uint64_t sample = (ns * kRate + 999'999'999ull) / 1'000'000'000ull;
    s.push_back({sample, std::uint8_t(index), std::uint8_t(value)});
    last = std::max(last, sample);
  }
  return s;
}

// Nine two-operator notes, keyed at once and held (or released at once), on a chip
// set up as the programs do.
Opl2Stream notes(bool held) {
  Opl2Stream s;
  auto put = [&s](unsigned reg, unsigned value) { s.push_back({0, std::uint8_t(reg), std::uint8_t(value)}); };
  put(0x01, 0x20);
  for (unsigned ch = 0; ch < 9; ++ch) {
    unsigned off = (ch / 3) * 8 + ch % 3;
    for (unsigned o : {off, off + 3}) {
      put(0x20 + o, 0x21);
      put(0x40 + o, o == off ? 0x18 : 0x04);
      put(0x60 + o, 0xF4);
      put(0x80 + o, 0x46);
      put(0xE0 + o, ch % 4);
    }
    put(0xC0 + ch, 0x0A);
    put(0xA0 + ch, 0x41 + 23 * ch);
    put(0xB0 + ch, 0x31 + (ch % 3) * 4);
    if (!held) s.push_back({100, std::uint8_t(0xB0 + ch), std::uint8_t((ch % 3) * 4)});
  }
  return s;
}

struct Case {
  std::string name;
  Opl2Stream stream;
  std::uint64_t samples;
  bool bursts = false;
};

constexpr std::uint64_t kBurst = 710;
constexpr auto kSleep = std::chrono::milliseconds(14);

// Host time of one core through a stream; in bursts, the time inside the bursts only.
template <typename Core>
double run(const Case& c, std::vector<std::int16_t>& out) {
  using Clock = std::chrono::steady_clock;
  Core core;
  out.assign(c.samples, 0);
  std::size_t next = 0;
  std::chrono::duration<double> busy{0};
  std::uint64_t piece = c.bursts ? kBurst : c.samples;
  for (std::uint64_t at = 0; at < c.samples; at += piece) {
    if (c.bursts) std::this_thread::sleep_for(kSleep);
    auto t0 = Clock::now();
    play(core, c.stream, next, at, std::min(c.samples, at + piece), out.data() + at);
    busy += Clock::now() - t0;
  }
  return busy.count() * 1e9 / double(c.samples);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : TRACE_DIR;
  std::vector<Case> cases;
  for (const char* name : {"textmenu", "snowfall", "wavetext"}) {
    std::uint64_t last = 0;
    Opl2Stream s = read_trace(dir + "/" + name + ".trace", last);
    if (s.empty()) {
      std::fprintf(stderr, "no OPL2 writes in %s/%s.trace\n", dir.c_str(), name);
      return 2;
    }
    cases.push_back({std::string(name) + " song", s, last + kRate});
    if (std::string(name) == "textmenu") cases.push_back({"textmenu in bursts", s, 420 * kBurst, true});
  }
  cases.push_back({"silence (power-on)", {}, 60 * kRate});
  cases.push_back({"silence (notes released)", notes(false), 60 * kRate});
  cases.push_back({"nine held notes", notes(true), 60 * kRate});
  cases.push_back({"nine held notes in bursts", notes(true), 420 * kBurst, true});
  std::uint64_t compared = 0;
  for (const Case& c : cases) compared += c.samples;
  for (std::uint64_t seed = 1; compared < 41000000; ++seed) {
    cases.push_back({"random " + std::to_string(seed), random_stream(seed, 4'000'000), 4'000'000});
    compared += 4'000'000;
  }

  std::printf("%-28s %10s %12s %12s %8s\n", "stream", "samples", "oracle ns", "ours ns", "ratio");
  int status = 0;
  std::vector<std::int16_t> a, b;
  for (const Case& c : cases) {
    const int rounds = c.name.rfind("random", 0) == 0 ? 1 : 3;
    double oracle = 1e30, ours = 1e30;
    for (int r = 0; r < rounds; ++r) {
      oracle = std::min(oracle, run<Opl2Oracle>(c, a));
      ours = std::min(ours, run<pc::Opl2Synth>(c, b));
    }
    auto differ = std::mismatch(a.begin(), a.end(), b.begin()).first;
    std::printf("%-28s %10" PRIu64 " %12.1f %12.1f %7.1fx", c.name.c_str(), c.samples, oracle, ours, oracle / ours);
    if (differ != a.end()) {
      std::printf("  DIFFERS at sample %td", differ - a.begin());
      status = 1;
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  std::printf("%" PRIu64 " samples compared, %s\n", compared, status ? "some differ" : "no difference");
  return status;
}

// The MIDI player's own work: a busy four-chord song (lead, bass, three-note pad,
// arpeggio and drums on channel 10) played on the OPL2 from the player's timer
// handler: per timer tick with the chip's output unheard, and a whole song with the
// mixer rendering every sample, as a headless run does, or unheard, beside the bare
// FM core making as many samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/opl2.h"
#include "pc/opl2_synth.h"
#include "pc/program.h"
#include "pc/machine.h"
#include "players/midi/midi.h"

namespace {

constexpr pc::FarPtr kSongAt{0x3000, 0};
constexpr int kDivision = 96;  // 120 beats a minute at the default tempo

struct Note {
  std::uint32_t tick;
  std::uint8_t status, key, velocity;
};

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

void PutTrack(std::vector<std::uint8_t>& out, std::vector<Note> events) {
  std::stable_sort(events.begin(), events.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
  std::vector<std::uint8_t> body;
  std::uint32_t now = 0;
  for (const Note& e : events) {
    std::uint32_t d = e.tick - now;
    now = e.tick;
    std::vector<std::uint8_t> vlq = {std::uint8_t(d & 0x7F)};
    while (d >>= 7) vlq.insert(vlq.begin(), std::uint8_t(0x80 | (d & 0x7F)));
    body.insert(body.end(), vlq.begin(), vlq.end());
    body.push_back(e.status);
    body.push_back(e.key);
    if ((e.status & 0xE0) != 0xC0) body.push_back(e.velocity);
  }
  body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  Put32(out, std::uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

// `bars` bars of 4/4 over C, A minor, F, G.
std::vector<std::uint8_t> BusySong(int bars) {
  const int roots[4] = {48, 45, 41, 43};
  const int minor[4] = {0, 1, 0, 0};
  std::vector<Note> lead, bass, pad, arp, drums;
  auto note = [](std::vector<Note>& t, int ch, std::uint32_t at, std::uint32_t len, int key, int vel) {
    t.push_back({at, std::uint8_t(0x90 | ch), std::uint8_t(key), std::uint8_t(vel)});
    t.push_back({at + len, std::uint8_t(0x80 | ch), std::uint8_t(key), 0});
  };
  lead.push_back({0, 0xC0, 80, 0});
  bass.push_back({0, 0xC1, 33, 0});
  pad.push_back({0, 0xC2, 48, 0});
  arp.push_back({0, 0xC3, 4, 0});
  for (int bar = 0; bar < bars; ++bar) {
    std::uint32_t t0 = std::uint32_t(bar * 4 * kDivision);
    int root = roots[bar % 4], third = minor[bar % 4] ? 3 : 4;
    int chord[3] = {root + 12, root + 12 + third, root + 19};
    for (int k : chord) note(pad, 2, t0, 4 * kDivision - 4, k, 70);
    for (int beat = 0; beat < 4; ++beat) note(bass, 1, t0 + std::uint32_t(beat * kDivision), kDivision - 8, root - 12, 100);
    for (int e = 0; e < 8; ++e) {
      std::uint32_t at = t0 + std::uint32_t(e * kDivision / 2);
      note(lead, 0, at, kDivision / 2 - 6, chord[(e * 5 + bar) % 3] + 24, 110);
      note(drums, 9, at, 10, e % 4 == 2 ? 38 : e % 2 ? 42 : 36, 100);
    }
    for (int s = 0; s < 16; ++s) note(arp, 3, t0 + std::uint32_t(s * kDivision / 4), kDivision / 4 - 4, chord[s % 3] + 12, 60);
  }
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 6, 0, kDivision};
  PutTrack(out, {});
  for (auto* t : {&lead, &bass, &pad, &arp, &drums}) PutTrack(out, *t);
  return out;
}

void StartSong(pc::Machine& m, const std::vector<std::uint8_t>& song) {
  m.mem.write(kSongAt, song.data(), song.size());
  MidiSetDevice(0x388, 0);
  MidiInstall(0);
  MidiPlaySong(kSongAt);
}

// Host time per timer tick of the player (145.6 a second), chip output unheard.
void BM_PlayerTick(benchmark::State& state) {
  pc::Machine m;
  pc::Run run{m};
  pc::install_dos(m);
  pc::install_sound(m);
  std::vector<std::uint8_t> song = BusySong(81);
  StartSong(m, song);
  const pc::Time tick = pc::period_time(8192, 1193182);
  for (auto _ : state) {
    m.wait(tick);
    if (!MidiIsPlaying()) MidiPlaySong(kSongAt);
  }
  MidiShutdown();
}
BENCHMARK(BM_PlayerTick)->Unit(benchmark::kMicrosecond);

// Host time for a whole 162 s song, sequenced and rendered to 48 kHz stereo (argument
// 1) or sequenced with the chip unheard (0).
void BM_WholeSong(benchmark::State& state) {
  std::vector<std::uint8_t> song = BusySong(81);  // 162 s at 120 beats a minute
  for (auto _ : state) {
    pc::Machine m;
    pc::Run run{m};
    pc::install_dos(m);
    pc::Audio& audio = pc::install_sound(m);
    std::uint64_t frames = 0;
    if (state.range(0)) audio.on_samples = [&frames](const std::int16_t*, std::size_t n) { frames += n; };
    StartSong(m, song);
    while (MidiIsPlaying()) m.wait(100 * pc::kMillisecond);
    MidiShutdown();
    audio.flush();
    state.counters["song_seconds"] = double(m.now()) / pc::kSecond;
    state.counters["rendered_seconds"] = double(frames) / 48000.0;
  }
}
BENCHMARK(BM_WholeSong)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// The bare FM core making the same song's samples at the chip's rate, its register
// writes at the samples they fell on: the floor under the whole song's rendering
// above. The two side by side give the mixer's, the converter's and the player's share.
struct WriteLog : pc::PortDevice {
  struct Write {
    pc::Time time;
    std::uint8_t reg, value;
  };
  std::vector<Write> writes;
  std::uint8_t index = 0;
  std::uint8_t in(std::uint16_t port, pc::Time) override { return port == 0x388 ? 0x06 : 0xFF; }
  void out(std::uint16_t port, std::uint8_t v, pc::Time now) override {
    if (port == 0x388) index = v;
    else writes.push_back({now, index, v});
  }
};

void BM_BareCoreSameSamples(benchmark::State& state) {
  std::vector<std::uint8_t> song = BusySong(81);
  WriteLog log;
  pc::Time end;
  {
    pc::Machine m;
    pc::Run run{m};
    pc::install_dos(m);
    m.ports.map(0x388, 0x389, &log, "opl2");
    StartSong(m, song);
    while (MidiIsPlaying()) m.wait(100 * pc::kMillisecond);
    MidiShutdown();
    end = m.now();
  }
  for (auto _ : state) {
    pc::Opl2Synth chip;
    std::int64_t sum = 0;
    std::size_t next = 0;
    std::int16_t s;
    for (std::uint64_t n = 0; pc::Opl2::sample_time(n) < end; ++n) {
      for (; next < log.writes.size() && log.writes[next].time <= pc::Opl2::sample_time(n); ++next)
        chip.write(log.writes[next].reg, log.writes[next].value);
      chip.generate(&s, 1);
      sum += s;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["song_seconds"] = double(end) / pc::kSecond;
}
BENCHMARK(BM_BareCoreSameSamples)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The FM card's output, measured: the pitch and purity of a held sine and the aliases
// of sines above 24 kHz (the chip's own rate and each converter to 48 kHz), the DC of
// a held half-sine note before and after the coupling high-pass, what is left once the
// MIDI player stops a song, and how far the two converters' outputs of a song differ.
//   check_opl_output [SONG.mid]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/tone_spectrum.h"
#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/opl2.h"
#include "pc/program.h"
#include "players/midi/midi.h"

namespace {

constexpr double kRate = 48000;

pc::Config converting_by(pc::FmConverter converter) {
  pc::Config c;
  c.fm_converter = converter;
  return c;
}

struct Rig {
  explicit Rig(pc::FmConverter converter = pc::FmConverter::exact)
      : m(converting_by(converter)), run(m), audio(pc::install_sound(m)) {
    audio.on_samples = [this](const std::int16_t* lr, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) {
        left.push_back(lr[2 * i] / 32768.0);
        same = same && lr[2 * i] == lr[2 * i + 1];
      }
    };
  }
  void opl(std::uint8_t reg, std::uint8_t value) {
    m.out(0x388, reg);
    m.out(0x389, value);
  }
  pc::Machine m;
  pc::Run run{m};
  pc::Audio& audio;
  std::vector<double> left;
  bool same = true;
};

double db(double x) { return 20 * std::log10(std::max(x, 1e-12)); }

// One operator pair: the modulator silent, the carrier a plain wave held at full level.
void held_note(Rig& r, std::uint8_t wave, std::uint8_t fnum_lo, std::uint8_t block_fnum_hi, std::uint8_t multiple = 1) {
  const std::uint8_t regs[][2] = {{0x01, 0x20}, {0x20, 0x21}, {0x23, std::uint8_t(0x20 | multiple)}, {0x40, 0x3F}, {0x43, 0x00},
                                  {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F}, {0xE0, 0x00},
                                  {0xE3, wave}, {0xC0, 0x01}, {0xA0, fnum_lo}};
  for (const auto& w : regs) r.opl(w[0], w[1]);
  r.opl(0xB0, std::uint8_t(0x20 | block_fnum_hi));
}

void tone(pc::FmConverter converter) {
  Rig r(converter);
  held_note(r, 0, 807 & 0xFF, 7 << 2 | 807 >> 8);
  r.m.wait(2 * pc::kSecond);
  r.audio.flush();
  const std::size_t n = 65536;
  std::vector<double> x(r.left.begin() + 24000, r.left.begin() + 24000 + std::ptrdiff_t(n));
  std::vector<double> spec = check::spectrum_db(x, n);
  std::size_t top = 0;
  for (std::size_t k = 1; k < spec.size(); ++k)
    if (spec[k] > spec[top]) top = k;
  double hz = check::peak_hz(spec, top, kRate);
  double want = 807.0 * pc::Opl2::kSampleRate / 8192.0;
  // the strongest other component within 2 kHz, outside the window's main lobe
  double bin = kRate / double(n), worst = -300, worst_hz = 0;
  for (std::size_t k = 1; k < spec.size(); ++k) {
    double f = double(k) * bin;
    if (std::fabs(f - hz) > 2000 || std::fabs(f - hz) < 30) continue;
    if (spec[k] > worst) worst = spec[k], worst_hz = f;
  }
  std::printf("%s converter:\n", converter == pc::FmConverter::exact ? "exact" : "quick");
  std::printf("held sine, f-number 807 block 7: %.3f Hz (expected %.3f Hz), %+.4f cents; level %.1f dBFS\n", hz, want,
              1200 * std::log2(hz / want), spec[top]);
  std::printf("  strongest other component within 2 kHz: %.1f dB below it, at %.1f Hz\n", spec[top] - worst, worst_hz);
  std::printf("  left and right alike: %s\n", r.same ? "yes" : "no");
}

// Held sines above the output's half rate, in the chip's top 0.9 kHz, at the level of
// the one above: what the converter lets through of them comes out mirrored below
// 24 kHz.
void aliases(pc::FmConverter converter) {
  for (unsigned fnum : {495u, 503u}) {
    Rig r(converter);
    held_note(r, 0, std::uint8_t(fnum & 0xFF), std::uint8_t(7 << 2 | fnum >> 8), 8);
    r.m.wait(2 * pc::kSecond);
    r.audio.flush();
    const std::size_t n = 65536;
    std::vector<double> x(r.left.begin() + 24000, r.left.begin() + 24000 + std::ptrdiff_t(n));
    std::vector<double> spec = check::spectrum_db(x, n);
    const double chip_hz = 8 * fnum * pc::Opl2::kSampleRate / 8192.0, mirrored = kRate - chip_hz;
    std::size_t at = std::size_t(mirrored / kRate * double(n) + 0.5), top = at;
    for (std::size_t k = at - 8; k <= at + 8; ++k)
      if (spec[k] > spec[top]) top = k;
    std::printf("  a held sine at %.0f Hz: its alias at %.0f Hz at %.1f dBFS\n", chip_hz, mirrored, spec[top]);
  }
}

void dc() {
  // The chip's own samples of a held half-sine note, and the card's output of it.
  Rig r;
  held_note(r, 1, 0x41, 4 << 2 | 1);
  pc::Time on = r.m.now();
  r.m.wait(pc::kSecond);
  r.opl(0xB0, 4 << 2 | 1);  // key off: the fast release ends it
  pc::Time off = r.m.now();
  r.m.wait(pc::kSecond / 2);
  r.audio.flush();
  auto mean = [&](pc::Time from, pc::Time to) {
    std::size_t a = r.audio.frame_at(from), b = r.audio.frame_at(to);
    double s = 0;
    for (std::size_t i = a; i < b; ++i) s += r.left[i];
    return s / double(b - a);
  };
  auto peak = [&](pc::Time from, pc::Time to) {
    double p = 0;
    for (std::size_t i = r.audio.frame_at(from); i < r.audio.frame_at(to); ++i) p = std::max(p, std::fabs(r.left[i]));
    return p;
  };
  pc::Opl2 chip;
  const std::uint8_t regs[][2] = {{0x01, 0x20}, {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x3F}, {0x43, 0x00},
                                  {0x60, 0xF0}, {0x63, 0xF0}, {0x80, 0x0F}, {0x83, 0x0F}, {0xE3, 0x01},
                                  {0xC0, 0x01}, {0xA0, 0x41}, {0xB0, 0x31}};
  for (const auto& w : regs) {
    chip.out(pc::Opl2::kAddressPort, w[0], 0);
    chip.out(pc::Opl2::kDataPort, w[1], 0);
  }
  std::vector<float> raw;
  chip.clock_until(pc::kSecond, raw);
  double raw_mean = 0;
  for (std::size_t i = raw.size() / 2; i < raw.size(); ++i) raw_mean += raw[i];
  raw_mean /= double(raw.size() - raw.size() / 2) * 32768.0;
  std::printf("held half-sine note: DC of the chip's output %+.4f of full scale (before the coupling)\n", raw_mean);
  std::printf("  DC of the card's output over its last half second: %+.5f of full scale; peak %.3f\n",
              mean(on + pc::kSecond / 2, off), peak(on + pc::kSecond / 2, off));
  std::printf("  after the note: peak %.1f dBFS in its first 10 ms, %.1f dBFS 200-500 ms on\n",
              db(peak(off, off + 10 * pc::kMillisecond)), db(peak(off + pc::kSecond / 5, off + pc::kSecond / 2)));
}

std::vector<std::uint8_t> read_song(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Starts `song` on the OPL2 and plays it for `seconds`.
void play(Rig& r, const std::vector<std::uint8_t>& song, int seconds) {
  r.m.mem.write(pc::FarPtr{0x3000, 0}, song.data(), song.size());
  MidiSetDevice(0x388, 0);
  MidiInstall(0);
  MidiPlaySong(pc::FarPtr{0x3000, 0});
  r.m.wait(seconds * pc::kSecond);
}

// How far the quick converter's output of a song lies from the exact one's: the
// difference's level below the song's, below 18 kHz and in all, at the lag (in frames)
// where it is least.
void converters_apart(const char* path) {
  std::vector<std::uint8_t> song = read_song(path);
  if (song.empty()) return;
  auto output = [&](pc::FmConverter converter) {
    Rig r(converter);  // one machine runs at a time
    play(r, song, 8);
    MidiShutdown();
    r.audio.flush();
    return r.left;
  };
  const std::vector<double> exact = output(pc::FmConverter::exact), quick = output(pc::FmConverter::quick);
  const std::size_t n = std::min(exact.size(), quick.size()) - 8;
  auto apart = [&](int lag) {
    std::vector<double> d(n - 4);
    for (std::size_t i = 4; i < n; ++i) d[i - 4] = exact[i] - quick[std::size_t(std::ptrdiff_t(i) + lag)];
    return d;
  };
  auto energy = [](const std::vector<double>& x) {
    double e = 0;
    for (double v : x) e += v * v;
    return e;
  };
  int at = 0;
  double least = 0;
  for (int lag = -3; lag <= 3; ++lag)
    if (double e = energy(apart(lag)); lag == -3 || e < least) least = e, at = lag;
  // the share below 18 kHz, from the spectra of whole 65536-frame pieces
  const std::size_t piece = 65536, top = std::size_t(18000 / kRate * double(piece));
  std::vector<double> d = apart(at), s(exact.begin() + 4, exact.begin() + std::ptrdiff_t(n));
  double low_d = 0, low_s = 0;
  for (std::size_t from = 0; from + piece <= d.size(); from += piece) {
    std::vector<double> dp(d.begin() + std::ptrdiff_t(from), d.begin() + std::ptrdiff_t(from + piece));
    std::vector<double> sp(s.begin() + std::ptrdiff_t(from), s.begin() + std::ptrdiff_t(from + piece));
    std::vector<double> ds = check::spectrum_db(dp, piece), ss = check::spectrum_db(sp, piece);
    for (std::size_t k = 1; k < top; ++k) low_d += std::pow(10, ds[k] / 10), low_s += std::pow(10, ss[k] / 10);
  }
  std::printf("%s, 8 s: the quick converter's output apart from the exact one's (lag %d) by %.1f dB below the song, "
              "below 18 kHz by %.1f dB\n",
              path, at, 10 * std::log10(energy(s) / energy(d)), 10 * std::log10(low_s / std::max(low_d, 1e-30)));
}

void stop(const char* path) {
  std::vector<std::uint8_t> song = read_song(path);
  if (song.empty()) return;
  Rig r;
  play(r, song, 8);
  MidiShutdown();
  pc::Time off = r.m.now();
  r.m.wait(pc::kSecond);
  r.audio.flush();
  // The peak from `from` for a second, and that of what lies above about 100 Hz (less
  // the average of the 10 ms around each sample): a tone, not the coupling
  // capacitor's slow discharge.
  auto peaks = [&](pc::Time from) {
    std::size_t a = r.audio.frame_at(from), b = std::min(r.left.size(), a + 48000);
    double all = 0, tone = 0;
    for (std::size_t i = a; i < b; ++i) {
      double avg = 0;
      for (std::size_t j = i - 240; j < i + 240; ++j) avg += j < r.left.size() ? r.left[j] : 0;
      all = std::max(all, std::fabs(r.left[i]));
      tone = std::max(tone, std::fabs(r.left[i] - avg / 480));
    }
    return std::pair{all, tone};
  };
  double before = peaks(off - pc::kSecond).first;
  auto [after, after_tone] = peaks(off + 50 * pc::kMillisecond);
  std::printf("%s stopped after 8 s: peak %.1f dBFS before; from 50 ms after: %.1f dBFS, above 100 Hz %.1f dBFS\n",
              path, db(before), db(after), db(after_tone));

}

}  // namespace

int main(int argc, char** argv) {
  for (pc::FmConverter converter : {pc::FmConverter::exact, pc::FmConverter::quick}) {
    tone(converter);
    aliases(converter);
  }
  dc();
  for (int i = 1; i < argc; ++i) stop(argv[i]);
  for (int i = 1; i < argc; ++i) converters_apart(argv[i]);
  return 0;
}

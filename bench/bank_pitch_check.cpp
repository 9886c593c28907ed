// Where each FM instrument of the bank sounds against its General MIDI counterpart:
// renders a program at A4 (or a percussion key on channel 10) through the MIDI
// player's FM back end on the OPL2, and the same message on the General MIDI synth,
// and prints for both the pitch (the harmonic root of the strong partials: within
// 15 dB of the strongest, from 30 Hz up), the lowest and the strongest partial,
// the interval of the pitches in semitones, and OCTAVE where it is 6 or more; and
// how much louder the FM rendering's first 400 ms are, as the mixer puts both out.
// For a program, also how the partial at the key's pitch stands to the strongest, and
// the strongest an octave or more under the key to it (SUB where that is over -20 dB).
//   check_bank_pitch [SONG.mid | pN | kN ...]   the programs and keys the songs use
//   (each program at the median key the songs give it), program N at A4, percussion
//   key N (all of them at A4 without arguments)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/tone_spectrum.h"
#include "host/midi/midi_devices.h"
#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "players/midi/midi_song.h"
#include "players/midi/opl_fm.h"

namespace {

constexpr double kRate = 48000;
constexpr std::size_t kFft = 16384;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// 60 ms to 400 ms after the key: past the attack, before most decays; or for a short
// sound (a closed hi-hat), 2 to 45 ms.
std::vector<double> steady(const std::vector<double>& x, bool short_sound) {
  std::size_t from = std::size_t((short_sound ? 0.002 : 0.06) * kRate);
  std::size_t length = short_sound ? 2048 : kFft;
  std::vector<double> w(x.begin() + std::ptrdiff_t(from), x.begin() + std::ptrdiff_t(from + length));
  w.resize(kFft, 0.0);
  return w;
}

std::vector<double> render_fm(int channel, int program, int key) {
  pc::Machine m;
  pc::Run run{m};
  pc::Audio& audio = pc::install_sound(m);
  std::vector<double> left;
  audio.on_samples = [&](const std::int16_t* lr, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) left.push_back(lr[2 * i] / 32768.0);
  };
  midi::OplReset(0x388);
  m.wait(10 * pc::kMillisecond);
  std::size_t start = audio.frames_done();
  midi::OplMessage(std::uint8_t(0xC0 | channel), std::uint8_t(program), 0);
  midi::OplMessage(std::uint8_t(0x90 | channel), std::uint8_t(key), 100);
  m.wait(600 * pc::kMillisecond);
  audio.flush();
  return {left.begin() + std::ptrdiff_t(start), left.end()};
}

// The same through the MPU-401 in UART mode to the General MIDI synth, as the mixer
// puts it out.
std::vector<double> render_gm(int channel, int program, int key) {
  pc::Config cfg;
  cfg.midi_out = [] { return host::open_midi_synth(kSoundFont, unsigned(kRate)); };
  pc::Machine m(cfg);
  pc::Audio& audio = pc::install_sound(m);
  std::vector<double> left;
  audio.on_samples = [&](const std::int16_t* lr, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) left.push_back(lr[2 * i] / 32768.0);
  };
  m.out(0x331, 0x3F);  // UART mode
  m.in(0x330);
  m.wait(10 * pc::kMillisecond);
  std::size_t start = audio.frames_done();
  for (std::uint8_t b : {std::uint8_t(0xC0 | channel), std::uint8_t(program), std::uint8_t(0x90 | channel),
                         std::uint8_t(key), std::uint8_t(100)}) {
    while (m.in(0x331) & 0x40) {
    }
    m.out(0x330, b);
  }
  m.wait(600 * pc::kMillisecond);
  audio.flush();
  return {left.begin() + std::ptrdiff_t(start), left.end()};
}

struct Partials {
  double pitch = 0, lowest = 0, strongest = 0;  // Hz; 0: silent
  double centroid = 0;                          // Hz: where an unpitched sound's energy lies
  double key_db = 0;  // the partial at the key against the strongest
  double sub_db = 0;  // the strongest an octave or more under the key against the one at the key
};

// The strong partials (within 15 dB of the strongest, from 30 Hz up, the eight
// strongest), the lowest and strongest of them, and their harmonic root.
Partials partials(const std::vector<double>& x, double key_hz, bool short_sound = false) {
  std::vector<double> db = check::spectrum_db(steady(x, short_sound), kFft);
  std::size_t from = std::size_t(30 * kFft / kRate);
  double top = -300;
  for (std::size_t k = from; k < db.size(); ++k) top = std::max(top, db[k]);
  if (top < -90) return short_sound ? Partials{} : partials(x, key_hz, true);
  std::vector<std::size_t> p = check::peaks(db, top - 15, from);
  if (p.empty()) p.push_back(from);  // falling from the lowest bin on
  std::sort(p.begin(), p.end(), [&](std::size_t a, std::size_t b) { return db[a] > db[b]; });
  if (p.size() > 8) p.resize(8);
  Partials r;
  double sum = 0, weighted = 0;
  for (std::size_t k = from; k < db.size(); ++k) {
    double power = std::pow(10.0, db[k] / 10);
    sum += power;
    weighted += power * double(k) * kRate / double(kFft);
  }
  r.centroid = weighted / sum;
  r.strongest = check::peak_hz(db, p.front(), kRate);
  std::sort(p.begin(), p.end());
  std::vector<double> hz;
  for (std::size_t k : p) hz.push_back(check::peak_hz(db, k, kRate));
  r.lowest = hz.front();
  r.pitch = check::harmonic_root(hz);
  // within a quarter tone of the key; under it, the peaks up to half its pitch
  double at_key = -300, sub = -300;
  for (std::size_t k = from; k < db.size(); ++k) {
    double f = double(k) * kRate / double(kFft);
    if (std::fabs(12 * std::log2(f / key_hz)) <= 0.5) at_key = std::max(at_key, db[k]);
  }
  for (std::size_t k : check::peaks(db, -300, from))
    if (double(k) * kRate / double(kFft) <= key_hz * 0.5 * 1.03) sub = std::max(sub, db[k]);
  r.key_db = at_key - top;
  r.sub_db = sub - at_key;
  return r;
}

// The RMS level of the first 400 ms in dB of full scale.
double level(const std::vector<double>& x) {
  double energy = 0;
  std::size_t n = std::min(x.size(), std::size_t(0.4 * kRate));
  for (std::size_t i = 0; i < n; ++i) energy += x[i] * x[i];
  return 10 * std::log10(energy / double(n) + 1e-24);
}

void compare(int channel, int program, int key, const std::string& name) {
  std::vector<double> fm_sound = render_fm(channel, program, key), gm_sound = render_gm(channel, program, key);
  double key_hz = 440 * std::exp2((key - 69) / 12.0);
  Partials fm = partials(fm_sound, key_hz), gm = partials(gm_sound, key_hz);
  if (fm.pitch == 0 || gm.pitch == 0) {
    std::printf("%-24s (silent: FM %.1f Hz, GM %.1f Hz)\n", name.c_str(), fm.pitch, gm.pitch);
    return;
  }
  double semis = 12 * std::log2(fm.pitch / gm.pitch);
  std::printf("%-24s pitch FM %7.1f GM %7.1f Hz %+6.1f semitones (lowest partial FM %7.1f GM %7.1f, strongest FM %7.1f "
              "GM %7.1f, centroid %+6.1f semitones), level FM - GM %+5.1f dB%s\n",
              name.c_str(), fm.pitch, gm.pitch, semis, fm.lowest, gm.lowest, fm.strongest, gm.strongest,
              12 * std::log2(fm.centroid / gm.centroid), level(fm_sound) - level(gm_sound),
              std::fabs(semis) >= 6 ? "  OCTAVE" : "");
  if (channel != 9)
    std::printf("%-24s   the key's partial to the strongest FM %+6.1f GM %+6.1f dB, the strongest under the octave "
                "below to it FM %+6.1f GM %+6.1f dB%s\n",
                "", fm.key_db, gm.key_db, fm.sub_db, gm.sub_db, fm.sub_db > -20 ? "  SUB" : "");
}

void used_by(const char* path, std::map<int, std::vector<int>>& programs, std::set<int>& keys) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
  pc::Machine m;
  pc::Run run{m};
  m.mem.write(pc::FarPtr{0x3000, 0}, b.data(), b.size());
  midi::Song song;
  if (!midi::OpenSong(pc::FarPtr{0x3000, 0}.linear(), song)) return;
  int program[16] = {};
  for (midi::Event ev; midi::ReadEvent(song, ev);) {
    if (ev.kind != midi::EventKind::Channel) continue;
    int channel = ev.status & 0x0F;
    if ((ev.status & 0xF0) == 0xC0) program[channel] = ev.data1;
    if ((ev.status & 0xF0) != 0x90 || !ev.data2) continue;
    if (channel == 9) keys.insert(ev.data1);
    else programs[program[channel]].push_back(ev.data1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::map<int, std::vector<int>> programs;  // each with the keys it plays
  std::set<int> keys;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() > 1 && a[0] == 'p' && a.find_first_not_of("0123456789", 1) == std::string::npos)
      programs[std::stoi(a.substr(1))].push_back(69);
    else if (a.size() > 1 && a[0] == 'k' && a.find_first_not_of("0123456789", 1) == std::string::npos)
      keys.insert(std::stoi(a.substr(1)));
    else
      used_by(argv[i], programs, keys);
  }
  if (argc == 1) {
    for (int p = 0; p < 128; ++p) programs[p].push_back(69);
    for (int k = 35; k <= 81; ++k) keys.insert(k);
  }
  for (auto& [p, played] : programs) {
    std::nth_element(played.begin(), played.begin() + std::ptrdiff_t(played.size() / 2), played.end());
    int key = played[played.size() / 2];
    compare(0, p, key, "program " + std::to_string(p) + " at key " + std::to_string(key));
  }
  for (int k : keys) compare(9, 0, k, "percussion key " + std::to_string(k));
  return 0;
}

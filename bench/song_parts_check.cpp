// Each song part by part, on the OPL2 (the MIDI player's FM back end with its bank)
// and on the General MIDI synth (FluidSynth with the project's SoundFont): the whole
// song, then each channel alone and each drum key alone, played by the player as the
// programs play it. For each part it prints its loudness relative to the whole song on
// each device and how far the OPL2's balance stands from General MIDI's; for a tonal
// part the register it sounds in (the median of the lowest strong partial, in MIDI
// keys) against the median key of its notes; for a drum its spectral centroid and how
// much of its energy lies under 250 Hz and above 5 kHz; for a tonal part how many of
// its notes are heard in the whole song (at the note's pitch the song is no more than
// 6 dB under the part alone, 20 ms in) and kept (so every 250 ms to their end), and
// which were not kept on the OPL2. Then the song's loudness
// over the whole song and the first minute, and when after its end the last sound
// (a sample that is not 0) lies, with the peak of its last second.
//   check_song_parts [--wavs=DIR] SONG.mid ...   DIR: each rendering as a WAV file
//   (SONG-mix-opl.wav, SONG-ch3-gm.wav, SONG-key38-opl.wav, ...) to listen to and look at
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/tone_spectrum.h"
#include "host/midi/midi_devices.h"
#include "host/core/wav_file.h"
#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/vga.h"
#include "players/midi/midi.h"
#include "players/midi/midi_clock.h"
#include "players/midi/midi_song.h"

namespace {

constexpr double kRate = 48000;
constexpr pc::FarPtr kSongAt{0x3000, 0};
constexpr double kAfterEnd = 15.0;  // seconds rendered past the end of the whole song

using Bytes = std::vector<std::uint8_t>;
using Stereo = std::vector<float>;  // interleaved left / right, full scale 1.0

std::string g_wav_dir;  // where the renderings go as WAV files; empty: nowhere

// Which note-ons of a song to keep: channel 0-15, and for channel 10 the key.
using Keep = std::function<bool(int channel, int key)>;

struct Note {
  int channel, key;
  double start = 0, end = 0;  // seconds from the song's start
};

// Every note-on of the song, each with the offset of its velocity byte, and when it
// starts and ends.
std::vector<std::pair<Note, std::uint32_t>> NoteOns(const Bytes& song, std::map<int, int>& programs) {
  pc::Machine m;
  pc::Run run{m};
  m.mem.write(kSongAt, song.data(), song.size());
  midi::Song s;
  std::vector<std::pair<Note, std::uint32_t>> out;
  if (!midi::OpenSong(kSongAt.linear(), s)) return out;
  midi::SongClock clock = midi::StartClock(s.division);
  std::map<int, std::size_t> sounding;  // channel * 128 + key: its note in `out`
  while (true) {
    // the track whose event comes next, as ReadEvent picks it, and where that event starts
    int first = -1;
    for (int i = 0; i < s.tracks; ++i)
      if (s.track[i].state == midi::TrackState::Playing && (first < 0 || s.track[i].tick < s.track[first].tick))
        first = i;
    if (first < 0) break;
    std::uint32_t at = s.track[first].pos;
    midi::Event ev;
    midi::ReadEvent(s, ev);
    if (ev.kind == midi::EventKind::Tempo) midi::SetTempo(clock, ev.tick, ev.tempo);
    if (ev.kind != midi::EventKind::Channel) continue;
    int channel = ev.status & 0x0F;
    double t = double(midi::ClockAt(clock, ev.tick)) / double(midi::kTimerHz);
    if ((ev.status & 0xF0) == 0xC0 && !programs.count(channel)) programs[channel] = ev.data1;
    bool on = (ev.status & 0xF0) == 0x90 && ev.data2, off = (ev.status & 0xF0) == 0x80 || (ev.status & 0xF0) == 0x90;
    if (!off) continue;
    if (auto held = sounding.find(channel * 128 + ev.data1); held != sounding.end()) {
      out[held->second].first.end = t;
      sounding.erase(held);
    }
    if (!on) continue;
    // status byte, or running status: the velocity is the event's last byte
    sounding[channel * 128 + ev.data1] = out.size();
    out.push_back({{channel, ev.data1, t, t}, at + (song[at] & 0x80 ? 2 : 1)});
  }
  return out;
}

// The song with every note-on not kept turned into a note-off (velocity 0).
Bytes Only(const Bytes& song, const Keep& keep) {
  std::map<int, int> programs;
  Bytes out = song;
  for (const auto& [note, at] : NoteOns(song, programs))
    if (!keep(note.channel, note.key)) out[at] = 0;
  return out;
}

// The song played by the player on the OPL2 or the MPU-401, from its start to
// `after` seconds past its end or to `limit` seconds, as the mixer puts it out; `end`
// is where it ended (or the limit). With a WAV directory it goes to NAME-opl.wav or
// NAME-gm.wav there too.
Stereo Render(const Bytes& song, bool gm, double& end, const std::string& name, double after, double limit = 1e6) {
  pc::Config cfg;
  if (gm) cfg.midi_out = [] { return host::open_midi_synth(host::kDefaultSoundFont, unsigned(kRate)); };
  pc::Machine m(cfg);
  pc::Run run{m};
  pc::install_dos(m);
  pc::Audio& audio = pc::install_sound(m);
  Stereo out;
  audio.on_samples = [&](const std::int16_t* lr, std::size_t n) {
    for (std::size_t i = 0; i < 2 * n; ++i) out.push_back(float(lr[i] / 32768.0));
  };
  MidiSetDevice(gm ? 0x330 : 0x388, gm ? 2 : 0);
  MidiInstall(0);
  m.mem.write(kSongAt, song.data(), song.size());
  std::uint64_t start = audio.frames_done();
  MidiPlaySong(kSongAt);
  pc::Time stop = m.now() + pc::Time(limit * double(pc::kSecond));
  while (MidiIsPlaying() && m.now() < stop) m.wait(10 * pc::kMillisecond);
  end = double(audio.frames_done() - start) / kRate;
  if (MidiIsPlaying()) after = 0;
  m.wait(pc::Time(after * double(pc::kSecond)));
  audio.flush();
  MidiShutdown();
  Stereo x(out.begin() + std::ptrdiff_t(2 * start), out.end());
  if (!g_wav_dir.empty()) {
    host::WavFile wav(g_wav_dir + "/" + name + (gm ? "-gm.wav" : "-opl.wav"), unsigned(kRate));
    std::vector<std::int16_t> pcm(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) pcm[i] = std::int16_t(std::lrint(x[i] * 32768.0f));
    wav.sound(pcm.data(), pcm.size() / 2);
    wav.finish(pc::Frame{});
  }
  return x;
}

// Integrated loudness (ITU-R BS.1770: K-weighting, 400 ms blocks every 100 ms, the
// absolute gate at -70 LUFS and the relative one 10 LU under), of seconds [from, to).
double Loudness(const Stereo& x, double from, double to) {
  std::size_t a = std::min(x.size() / 2, std::size_t(from * kRate)), b = std::min(x.size() / 2, std::size_t(to * kRate));
  std::vector<double> power;  // per 100 ms, the K-weighted energy of both sides
  for (int side = 0; side < 2; ++side) {
    // the shelf and the high-pass at 48 kHz
    const double b1[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285}, a1[2] = {-1.69065929318241, 0.73248077421585};
    const double a2[2] = {-1.99004745483398, 0.99007225036621};
    double s1[2] = {0, 0}, s2[2] = {0, 0};
    std::size_t step = std::size_t(0.1 * kRate);
    power.resize((b - a) / step, 0.0);
    for (std::size_t i = a; i < a + power.size() * step; ++i) {
      double v = x[2 * i + std::size_t(side)];
      double y = b1[0] * v + s1[0];
      s1[0] = b1[1] * v - a1[0] * y + s1[1];
      s1[1] = b1[2] * v - a1[1] * y;
      double z = y + s2[0];
      s2[0] = -2 * y - a2[0] * z + s2[1];
      s2[1] = y - a2[1] * z;
      power[(i - a) / step] += z * z / double(step);
    }
  }
  std::vector<double> blocks;
  for (std::size_t i = 3; i < power.size(); ++i) blocks.push_back((power[i - 3] + power[i - 2] + power[i - 1] + power[i]) / 4);
  auto lufs = [](double p) { return -0.691 + 10 * std::log10(p + 1e-30); };
  auto gated_mean = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double p : blocks)
      if (lufs(p) > gate) sum += p, ++n;
    return n ? sum / n : 0.0;
  };
  double relative = lufs(gated_mean(-70)) - 10;
  return lufs(gated_mean(std::max(-70.0, relative)));
}

// The power spectrum of the left side, summed over 4096-sample frames, and each
// frame's lowest strong partial (within 15 dB of its strongest, 30 Hz up) as a key.
struct Spectrum {
  std::vector<double> power;   // per bin, summed over the loud frames
  std::vector<double> lowest;  // per loud frame, as a MIDI key
};

Spectrum Analyse(const Stereo& x) {
  constexpr std::size_t kFrame = 4096;
  Spectrum s;
  s.power.assign(kFrame / 2, 0.0);
  std::size_t frames = x.size() / 2 / kFrame;
  std::vector<double> level(frames, -300);
  std::vector<std::vector<double>> db(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    std::vector<double> w(kFrame);
    for (std::size_t i = 0; i < kFrame; ++i) w[i] = x[2 * (f * kFrame + i)];
    db[f] = check::spectrum_db(w, kFrame);
    for (std::size_t k = 3; k < db[f].size(); ++k) level[f] = std::max(level[f], db[f][k]);
  }
  double top = frames ? *std::max_element(level.begin(), level.end()) : -300;
  std::size_t from = std::size_t(30 * kFrame / kRate) + 1;
  for (std::size_t f = 0; f < frames; ++f) {
    if (level[f] < top - 30) continue;  // the part is silent or fading here
    for (std::size_t k = 0; k < db[f].size(); ++k) s.power[k] += std::pow(10.0, db[f][k] / 10);
    std::vector<std::size_t> p = check::peaks(db[f], level[f] - 15, from);
    if (p.empty()) continue;
    s.lowest.push_back(69 + 12 * std::log2(check::peak_hz(db[f], p.front(), kRate) / 440));
  }
  return s;
}

// The level in dB of the strongest bin within a quarter tone of `hz`, in the 4096
// samples of the left side from second `at`.
double LevelAt(const Stereo& x, double at, double hz) {
  constexpr std::size_t kFrame = 4096;
  std::size_t from = std::size_t(at * kRate);
  std::vector<double> w(kFrame);
  for (std::size_t i = 0; i < kFrame && 2 * (from + i) < x.size(); ++i) w[i] = x[2 * (from + i)];
  std::vector<double> db = check::spectrum_db(w, kFrame);
  double level = -300;
  for (std::size_t k = 1; k < db.size(); ++k)
    if (std::fabs(12 * std::log2(double(k) * kRate / kFrame / hz)) <= 0.5) level = std::max(level, db[k]);
  return level;
}

// How many of a part's notes are heard in the whole song: at its pitch, from 20 ms
// into the note, the song is no more than 6 dB under the part played alone; and how
// many are kept, heard so every 250 ms until 50 ms before they end. The first few
// notes not kept go into `lost` with the second where they went.
void Heard(const std::vector<Note>& notes, const Stereo& mix, const Stereo& alone, int& heard, int& kept,
           std::string& lost) {
  heard = kept = 0;
  int listed = 0;
  for (const Note& n : notes) {
    double hz = 440 * std::exp2((n.key - 69) / 12.0);
    auto sounds = [&](double t) { return LevelAt(mix, t, hz) >= LevelAt(alone, t, hz) - 6; };
    bool on = sounds(n.start + 0.02), held = on;
    double t = n.start + 0.27;
    for (; held && t < n.end - 0.05; t += 0.25) held = sounds(t);
    heard += on;
    kept += held;
    if (!held && listed++ < 6) lost += " key " + std::to_string(n.key) + " of " + std::to_string(n.start).substr(0, 5) +
                                       " s at " + std::to_string(on ? t - 0.25 : n.start).substr(0, 5) + " s;";
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Centroid in Hz and the shares of the energy under 250 Hz and above 5 kHz, in %.
void Split(const Spectrum& s, double& centroid, double& low, double& high) {
  double sum = 0, weighted = 0, lo = 0, hi = 0;
  for (std::size_t k = 1; k < s.power.size(); ++k) {
    double hz = double(k) * kRate / double(2 * s.power.size());
    sum += s.power[k];
    weighted += s.power[k] * hz;
    if (hz < 250) lo += s.power[k];
    if (hz > 5000) hi += s.power[k];
  }
  centroid = sum > 0 ? weighted / sum : 0;
  low = sum > 0 ? 100 * lo / sum : 0;
  high = sum > 0 ? 100 * hi / sum : 0;
}

// How long after `end` (seconds) the last sample that is not 0 lies, and the peak of
// the second before it in dBFS.
void LastSound(const Stereo& x, double end, double& last, double& peak_db) {
  std::size_t n = x.size();
  while (n > 0 && x[n - 1] == 0) --n;
  last = double(n / 2) / kRate - end;
  float peak = 0;
  for (std::size_t i = n > 2 * std::size_t(kRate) ? n - 2 * std::size_t(kRate) : 0; i < n; ++i)
    peak = std::max(peak, std::fabs(x[i]));
  peak_db = 20 * std::log10(double(peak) + 1e-12);
}

const char* const kDrumNames[] = {"Acoustic Bass Drum", "Bass Drum 1", "Side Stick", "Acoustic Snare", "Hand Clap",
                                  "Electric Snare", "Low Floor Tom", "Closed Hi-Hat", "High Floor Tom", "Pedal Hi-Hat",
                                  "Low Tom", "Open Hi-Hat", "Low-Mid Tom", "Hi-Mid Tom", "Crash Cymbal 1", "High Tom",
                                  "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell", "Tambourine", "Splash Cymbal",
                                  "Cowbell", "Crash Cymbal 2", "Vibraslap", "Ride Cymbal 2", "Hi Bongo", "Low Bongo",
                                  "Mute Hi Conga", "Open Hi Conga", "Low Conga", "High Timbale", "Low Timbale",
                                  "High Agogo", "Low Agogo", "Cabasa", "Maracas", "Short Whistle", "Long Whistle",
                                  "Short Guiro", "Long Guiro", "Claves", "Hi Wood Block", "Low Wood Block",
                                  "Mute Cuica", "Open Cuica", "Mute Triangle", "Open Triangle"};

void Check(const std::string& path) {
  std::string song_name = path.substr(path.find_last_of('/') + 1);
  song_name = song_name.substr(0, song_name.find('.'));
  std::ifstream in(path, std::ios::binary);
  Bytes song{std::istreambuf_iterator<char>(in), {}};
  std::map<int, int> programs;
  std::map<int, std::vector<double>> keys;  // the keys of each channel's notes; drums under 100 + key
  std::map<int, std::vector<Note>> notes;   // the notes of each tonal channel
  for (const auto& [note, at] : NoteOns(song, programs)) {
    keys[note.channel == 9 ? 100 + note.key : note.channel].push_back(note.key);
    if (note.channel != 9) notes[note.channel].push_back(note);
  }
  if (keys.empty()) {
    std::printf("%s: no notes\n", path.c_str());
    return;
  }
  double end[2];
  Stereo mix[2] = {Render(song, false, end[0], song_name + "-mix", kAfterEnd),
                   Render(song, true, end[1], song_name + "-mix", kAfterEnd)};
  double whole[2], minute[2];
  for (int d = 0; d < 2; ++d) {
    whole[d] = Loudness(mix[d], 0, end[d]);
    minute[d] = Loudness(mix[d], 0, std::min(60.0, end[d]));
  }
  std::printf("%s: %.1f s; whole song OPL2 %.1f LUFS, GM %.1f LUFS (%+.1f LU); first minute OPL2 %.1f, GM %.1f (%+.1f LU)\n",
              path.c_str(), end[0], whole[0], whole[1], whole[0] - whole[1], minute[0], minute[1], minute[0] - minute[1]);
  double last[2], peak[2];
  for (int d = 0; d < 2; ++d) LastSound(mix[d], end[d], last[d], peak[d]);
  // The parts alone need rendering only as far as the whole song sounds (a song may
  // hold its end long after its last note).
  std::size_t sounding = 0;
  for (const Stereo& x : mix)
    for (std::size_t n = x.size(); n > sounding; --n)
      if (x[n - 1] != 0) {
        sounding = n;
        break;
      }
  double limit = double(sounding / 2) / kRate + 1;
  std::printf("  after the end (%.0f s rendered): last sound OPL2 %+.1f s, GM %+.1f s; its last second's peak OPL2 %.1f, GM "
              "%.1f dBFS\n", kAfterEnd, last[0], last[1], peak[0], peak[1]);
  std::printf("  %-28s %7s %7s %7s   %s\n", "part", "OPL2 LU", "GM LU", "OPL-GM", "register (keys) / drum sound");
  for (const auto& [part, part_keys] : keys) {
    bool drum = part >= 100;
    Keep keep = drum ? Keep([&](int c, int k) { return c == 9 && k == part - 100; })
                     : Keep([&](int c, int) { return c == part; });
    Bytes alone = Only(song, keep);
    double rel[2], centroid[2], low[2], high[2], reg[2], ignore;
    int heard[2] = {0, 0}, kept[2] = {0, 0};
    std::string lost[2];
    std::string part_name = song_name + (drum ? "-key" + std::to_string(part - 100) : "-ch" + std::to_string(part + 1));
    for (int d = 0; d < 2; ++d) {
      Stereo x = Render(alone, d == 1, ignore, part_name, 1, limit);
      rel[d] = Loudness(x, 0, end[d]) - whole[d];
      Spectrum s = Analyse(x);
      Split(s, centroid[d], low[d], high[d]);
      reg[d] = Median(s.lowest);
      if (!drum) Heard(notes[part], mix[d], x, heard[d], kept[d], lost[d]);
    }
    char name[64];
    if (drum)
      std::snprintf(name, sizeof name, "key %d %s", part - 100,
                    part - 100 >= 35 && part - 100 <= 81 ? kDrumNames[part - 135] : "");
    else
      std::snprintf(name, sizeof name, "ch %d program %d", part + 1, programs.count(part) ? programs[part] : 0);
    std::printf("  %-28s %+7.1f %+7.1f %+7.1f   ", name, rel[0], rel[1], rel[0] - rel[1]);
    if (drum)
      std::printf("centroid OPL2 %5.0f GM %5.0f Hz; <250 Hz %3.0f/%3.0f %%, >5 kHz %3.0f/%3.0f %%\n", centroid[0],
                  centroid[1], low[0], low[1], high[0], high[1]);
    else {
      std::printf("notes %5.1f, sounding OPL2 %5.1f GM %5.1f (%+5.1f); of %zu heard in the song OPL2 %d GM %d, kept OPL2 %d "
                  "GM %d\n", Median(part_keys), reg[0], reg[1], reg[0] - reg[1], part_keys.size(), heard[0], heard[1], kept[0],
                  kept[1]);
      for (int d = 0; d < 2; ++d)
        if (!lost[d].empty()) std::printf("  %28s not kept on %s:%s\n", "", d ? "GM" : "the OPL2", lost[d].c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::string(argv[1]).rfind("--wavs=", 0) == 0) g_wav_dir = std::string(argv[first++]).substr(7);
  if (argc <= first) {
    std::fprintf(stderr, "usage: check_song_parts [--wavs=DIR] SONG.mid ...\n");
    return 2;
  }
  for (int i = first; i < argc; ++i) Check(argv[i]);
  return 0;
}

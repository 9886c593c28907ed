// Which notes of a song never sound on the OPL2: plays each Standard MIDI File given
// through the MIDI player's FM back end, tick by tick of the player's timer (145.6 a
// second), and counts per channel the notes that got no voice or lost it within the
// tick they were keyed in (never heard), and those cut short by a later note.
//   check_opl_notes SONG.mid...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/program.h"
#include "players/midi/midi_clock.h"
#include "players/midi/midi_song.h"
#include "players/midi/opl_fm.h"
#include "players/midi/opl_voice.h"

namespace {

constexpr std::uint64_t kTickClocks = 8192;  // the player's timer divisor

// An OPL2 that takes the writes and reads as an idle chip.
struct QuietOpl : pc::PortDevice {
  std::uint8_t in(std::uint16_t port, pc::Time) override { return port == 0x388 ? 0x06 : 0xFF; }
  void out(std::uint16_t, std::uint8_t, pc::Time) override {}
};

struct Count {
  int notes = 0, unheard = 0, cut = 0;
  std::vector<std::string> lost;  // "key at second"
};

// The voice a note took: its index and the age stamp it got.
struct Keyed {
  int channel, note, voice;
  std::uint32_t age;
  double at;
};

bool Holds(const Keyed& k) {
  const midi::OplVoice& v = midi::g_opl_voice[k.voice];
  return v.age == k.age && v.channel == k.channel && v.note == k.note;
}

void Check(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.empty()) {
    std::printf("%s: cannot read\n", path);
    return;
  }
  pc::Machine m;
  pc::Run run{m};
  QuietOpl opl;
  m.ports.map(0x388, 0x389, &opl, "opl2");
  m.mem.write(pc::FarPtr{0x3000, 0}, bytes.data(), bytes.size());
  midi::Song song;
  if (!midi::OpenSong(pc::FarPtr{0x3000, 0}.linear(), song)) {
    std::printf("%s: not a song\n", path);
    return;
  }
  midi::OplReset(0x388);
  midi::SongClock clock = midi::StartClock(song.division);
  std::map<int, Count> counts;
  std::map<int, int> program;
  std::vector<Keyed> this_tick, held;
  std::uint64_t tick_index = ~std::uint64_t(0);
  auto close_tick = [&] {
    for (const Keyed& k : this_tick) {
      if (Holds(k)) {
        held.push_back(k);
        continue;
      }
      // released by its own note-off within the tick counts as heard
      const midi::OplVoice& v = midi::g_opl_voice[k.voice];
      bool own_off = v.age > k.age && v.channel == k.channel && v.note == k.note && !v.keyed;
      if (own_off) continue;
      Count& c = counts[k.channel];
      ++c.unheard;
      char buf[40];
      std::snprintf(buf, sizeof buf, "%d@%.2fs", k.note, k.at);
      c.lost.push_back(buf);
    }
    this_tick.clear();
  };
  for (std::uint64_t t; (t = midi::NextTick(song)) != midi::kNoTick;) {
    std::uint64_t clk = midi::ClockAt(clock, t);
    std::uint64_t index = (clk + kTickClocks / 2) / kTickClocks;
    if (index != tick_index) {
      close_tick();
      tick_index = index;
      midi::OplNextTick();
    }
    midi::Event ev;
    midi::ReadEvent(song, ev);
    if (ev.kind == midi::EventKind::Tempo) midi::SetTempo(clock, ev.tick, ev.tempo);
    if (ev.kind != midi::EventKind::Channel) continue;
    int ch = ev.status & 0x0F, kind = ev.status & 0xF0;
    if (kind == 0xC0) program[ch] = ev.data1;
    bool on = kind == 0x90 && ev.data2;
    bool off = kind == 0x80 || (kind == 0x90 && !ev.data2);
    if (off) {
      // a note still holding its voice at its own note-off was heard out in full
      for (auto it = held.begin(); it != held.end();)
        if (it->channel == ch && it->note == ev.data1) it = held.erase(it);
        else ++it;
    }
    midi::OplMessage(ev.status, ev.data1, ev.data2);
    if (!on) continue;
    ++counts[ch].notes;
    double at = double(clk) / double(midi::kTimerHz);
    // notes held from earlier ticks that lost their voice were cut short
    for (auto it = held.begin(); it != held.end();)
      if (!Holds(*it)) {
        ++counts[it->channel].cut;
        it = held.erase(it);
      } else {
        ++it;
      }
    int voice = -1;
    for (int v = 0; v < midi::kOplVoices; ++v) {
      const midi::OplVoice& o = midi::g_opl_voice[v];
      if (o.keyed && !o.second && o.channel == ch && o.note == ev.data1 &&
          (voice < 0 || o.age > midi::g_opl_voice[voice].age))
        voice = v;
    }
    if (voice < 0 || midi::g_opl_voice[voice].moment != midi::g_opl_moment) {
      Count& c = counts[ch];
      ++c.unheard;
      char buf[40];
      std::snprintf(buf, sizeof buf, "%d@%.2fs", ev.data1, at);
      c.lost.push_back(buf);
      continue;
    }
    this_tick.push_back({ch, ev.data1, voice, midi::g_opl_voice[voice].age, at});
  }
  close_tick();
  int unheard = 0, melody_unheard = 0;
  std::printf("%s\n", path);
  for (const auto& [ch, c] : counts) {
    std::printf("  channel %2d %-10s %4d notes, %3d never heard, %3d cut short by a later note", ch + 1,
                ch == midi::kPercussionChannel ? "(drums)" : ("program " + std::to_string(program[ch])).c_str(),
                c.notes, c.unheard, c.cut);
    for (const std::string& l : c.lost) std::printf(" %s", l.c_str());
    std::printf("\n");
    unheard += c.unheard;
    if (ch != midi::kPercussionChannel) melody_unheard += c.unheard;
  }
  std::printf("  never heard: %d (melody channels %d)\n", unheard, melody_unheard);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: check_opl_notes SONG.mid...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) Check(argv[i]);
  return 0;
}

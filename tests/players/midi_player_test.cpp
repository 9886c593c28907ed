/*
 * Plays small MIDI songs on an emulated PC and checks, in virtual time, what the player sends to
 * the sound device. A song is built as bytes and copied into the machine's memory; the test then
 * picks a device, installs the player and starts the song. The player's timer interrupt does the
 * rest while the test lets the machine's clock run. Results are read from devices mapped on the
 * ports, which log or count the writes, and from the interrupt vector, timer divisor and BIOS tick
 * count. Device choice and install come before the song starts, as both set up what playing relies
 * on.
 */
#include "players/midi/midi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "capture_devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/mpu401.h"
#include "players/midi/midi_song.h"
#include "players/midi/opl_voice.h"
#include "smf_bytes.h"

namespace {

using smf_bytes::Bytes;
using smf_bytes::Cat;
using smf_bytes::kEnd;
using smf_bytes::Song;

// Linear address 0x30000: the tests write the song here and the player gets the same far pointer.
constexpr pc::FarPtr kSongAt{0x3000, 0};
// One tick of the player's timer: 8192 input clocks. Events go out at the nearest tick.
const pc::Time kPlayerTick = pc::period_time(8192, 1193182);

// A delta time as a variable-length quantity.
Bytes Delta(std::uint32_t v) {
  // Built from the last byte back: the low seven bits go in with the top bit clear, then higher
  // groups are put in front with it set. 408 is 3 * 128 + 24 and gives 83 18; 0 still gives one
  // byte, 00.
  Bytes out = {std::uint8_t(v & 0x7F)};
  while (v >>= 7) out.insert(out.begin(), std::uint8_t(0x80 | (v & 0x7F)));
  return out;
}

// A track of short notes on channel 1 starting at the given ticks, each on a new key
// over two octaves.
Bytes NotesAt(const std::vector<std::uint32_t>& ticks, std::uint32_t length) {
  Bytes out;
  // The tick where the previous note ended, from which the next delta counts. Ticks must ascend by
  // at least `length`, or the unsigned subtraction wraps to a huge delta. With ticks 0 and 37 and
  // length 5, the second note's delta is 32.
  std::uint32_t now = 0;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    auto note = std::uint8_t(60 + i % 24);
    out = Cat({out, Delta(ticks[i] - now), {0x90, note, 0x64}, Delta(length), {0x80, note, 0x00}});
    now = ticks[i] + length;
  }
  // kEnd brings its own delta time, so nothing has to stand between the last note-off and it.
  return Cat({out, kEnd});
}

// Both capture devices sit in the same machine, so the port given to Start decides which of them
// hears the song.
class MidiPlayer : public ::testing::Test {
 protected:
  // The port map is given the devices' addresses; this body runs once all members are built, so
  // they already exist.
  MidiPlayer() {
    pc::install_dos(m);
    m.ports.map(0x388, 0x389, &opl, "opl2");
    m.ports.map(0x330, 0x331, &mpu, "mpu401");
  }

  // Sets up the OPL2 and starts `song`; returns when it started.
  pc::Time Start(const Bytes& song, std::uint16_t port = 0x388, std::uint16_t mode = 0) {
    // The clock is read after the device setup, so time spent on resets does not count as song
    // time.
    MidiSetDevice(port, mode);
    MidiInstall(0);
    m.mem.write(kSongAt, song.data(), song.size());
    pc::Time t = m.now();
    MidiPlaySong(kSongAt);
    return t;
  }
  // The virtual time at which MidiIsPlaying turns 0, looked at every millisecond.
  pc::Time EndOfSong(pc::Time limit) {
    while (MidiIsPlaying() && m.now() < limit) m.wait(pc::kMillisecond);
    // Up to a millisecond after the real end, which the end-time checks add to their tolerance. A
    // song that never ends returns at about `limit`, so the caller's check fails and the loop does
    // not hang.
    return m.now();
  }

  // Each note's key-on lies within half a player tick (and the time its register
  // writes take) of its time in the song.
  template <typename SongTime>
  void ExpectOnsets(pc::Time start, const std::vector<std::uint32_t>& ticks, SongTime song_time) {
    // key_ons counts changes from off to on, so a voice rewritten with its key still down adds
    // nothing. The sizes must match first, because notes and onsets are paired by index. The
    // tolerance comes to about 3.4 + 1 ms.
    std::vector<pc::Time> ons = opl.key_ons();
    ASSERT_EQ(ons.size(), ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i)
      EXPECT_LE(std::llabs(ons[i] - start - song_time(ticks[i])), kPlayerTick / 2 + pc::kMillisecond)
          << "note at tick " << ticks[i];
  }

  // Declared before `run`, which is built from it, and so destroyed after it and the devices.
  pc::Machine m;

  pc::Run run{m};
  capture::Opl opl;
  capture::Mpu mpu;
};

TEST_F(MidiPlayer, NoteOnsFollowTheTempoMap) {
  // 96 ticks a quarter at 500000 us, from tick 192 at 250000 us.
  std::vector<std::uint32_t> ticks = {0, 37, 96, 150, 186, 192, 200, 288, 301, 384, 500};
  // 07 A1 20 is 500000 and 03 D0 90 is 250000; the delta 81 40 between them is 192 ticks.
  Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x81, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};
  // The tempo track ends at tick 600, after the last note's end at 505, so it is what sets the
  // song's length.
  Bytes song = Song(1, 96, {Cat({tempo, Delta(600 - 192), {0xFF, 0x2F, 0x00}}), NotesAt(ticks, 5)});
  pc::Time start = Start(song);
  pc::Time end = EndOfSong(start + 10 * pc::kSecond);

  // Tick 192 is two quarters, 1 s; from there a quarter takes 0.25 s, so tick 288 falls at 1.25 s
  // and the end, tick 600, at 2.0625 s.
  auto song_time = [](std::uint32_t t) {
    return t <= 192 ? pc::Time(t) * 500000 * pc::kMicrosecond / 96
                    : pc::kSecond + pc::Time(t - 192) * 250000 * pc::kMicrosecond / 96;
  };
  ExpectOnsets(start, ticks, song_time);
  EXPECT_LE(std::llabs(end - start - song_time(600)), kPlayerTick / 2 + pc::kMillisecond);
  EXPECT_EQ(opl.keys_down(), 0);
  Bytes after(song.size());
  m.mem.read(kSongAt, after.data(), after.size());
  EXPECT_EQ(after, song) << "the song is read in place, never changed";
}

// The tolerance is the same 4.4 ms for the last note as for the first, so rounding that adds up
// from tick to tick would show.
TEST_F(MidiPlayer, OnsetsHoldOverAWholeSong) {
  // 384 ticks a quarter at 524475 us, a note every 293 ticks for 161 s: no drift.
  std::vector<std::uint32_t> ticks;
  for (std::uint32_t t = 0; t < 117800; t += 293) ticks.push_back(t);
  Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x08, 0x00, 0xBB, 0x00, 0xFF, 0x2F, 0x00};
  pc::Time start = Start(Song(1, 384, {tempo, NotesAt(ticks, 100)}));
  EndOfSong(start + 200 * pc::kSecond);
  ExpectOnsets(start, ticks, [](std::uint32_t t) { return pc::Time(t) * 524475 * pc::kMicrosecond / 384; });
}

TEST_F(MidiPlayer, IsPlayingFromTheStartUntilTheLastTrackEnds) {
  EXPECT_EQ(MidiIsPlaying(), 0) << "before any song";
  // 2 s at the default tempo for the first track, 0.5 s for the second
  Bytes song = Song(1, 96, {Cat({Delta(384), {0xFF, 0x2F, 0x00}}), NotesAt({0}, 96)});
  pc::Time start = Start(song);
  EXPECT_EQ(MidiIsPlaying(), 0xFFFF);
  // Between the second track's end at 0.5 s and the first's at 2 s.
  m.wait(1900 * pc::kMillisecond);
  EXPECT_EQ(MidiIsPlaying(), 0xFFFF) << "the second track's end does not end the song";
  pc::Time end = EndOfSong(start + 5 * pc::kSecond);
  EXPECT_LE(std::llabs(end - start - 2 * pc::kSecond), kPlayerTick / 2 + pc::kMillisecond);
  // No new device choice or install: both outlast the end of a song.
  MidiPlaySong(kSongAt);
  EXPECT_EQ(MidiIsPlaying(), 0xFFFF) << "the song starts again";
  // The restarted song has had no time to finish, so it is the shutdown that makes the next
  // reading 0.
  MidiShutdown();
  EXPECT_EQ(MidiIsPlaying(), 0) << "after shutdown";
}

TEST_F(MidiPlayer, SongsThatCannotPlayReadAsEnded) {
  struct Case {
    const char* what;
    Bytes song;
  } cases[] = {
      {"bad header", Cat({{'M', 'T', 'h', 'x'}, Song(0, 96, {kEnd})})},
      {"only track truncated", Song(0, 96, {{0x00, 0x90, 0x3C}})},
      {"no track chunk where one was promised", Cat({smf_bytes::Chunk("MThd", {0, 1, 0, 1, 0, 96})})},
  };
  for (const Case& c : cases) {
    Start(c.song);
    EXPECT_EQ(MidiIsPlaying(), 0) << c.what;
    // About 14 player ticks, enough for a song wrongly taken up by the timer to show.
    m.wait(100 * pc::kMillisecond);
    EXPECT_EQ(MidiIsPlaying(), 0) << c.what;
  }
}

TEST_F(MidiPlayer, TimerRunsFastAndTheBiosClockKeepsItsRate) {
  pc::FarPtr bios = m.vector(8);
  // 100 quarters last 50 s at the default tempo, so the song outlasts the measurement.
  Start(Song(0, 96, {Cat({Delta(96 * 100), {0xFF, 0x2F, 0x00}})}));
  EXPECT_NE(m.vector(8), bios);
  EXPECT_EQ(m.pit.divisor(), 8192u);
  // The BIOS keeps its tick count as a double word at 0040:006C.
  std::uint32_t before = m.mem.d(0x40, 0x6C);
  m.wait(10 * pc::kSecond);
  // The divisor 8192 is an eighth of the usual 65536, so one interrupt in eight may reach the BIOS
  // clock: 18.2 a second, 182 in 10 s. Passing on all of them would give about 1456.
  EXPECT_NEAR(double(m.mem.d(0x40, 0x6C) - before), 182.0, 1.0);
  EXPECT_EQ(m.pic.in_service(), 0) << "every tick acknowledged";
}

TEST_F(MidiPlayer, ShutdownGivesTheVectorBackOnlyWhenItIsStillOurs) {
  struct Case {
    bool hooked_over;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    pc::FarPtr bios = m.vector(8);
    Start(Song(0, 96, {Cat({Delta(96 * 100), {0xFF, 0x2F, 0x00}})}));
    pc::FarPtr player = m.vector(8);
    int their_ticks = 0;
    // Stands for a program that hooked the timer after the player and chains to it. Putting the
    // old vector back would cut such a program off, so the player has to leave it.
    pc::FarPtr theirs = m.cpu.add_routine(0x5000, [&](pc::Regs& r) {
      ++their_ticks;
      m.call_far(player, r);
    });
    if (c.hooked_over) m.set_vector(8, theirs);
    MidiShutdown();
    EXPECT_EQ(m.vector(8), c.hooked_over ? theirs : bios) << "hooked over: " << c.hooked_over;
    EXPECT_EQ(m.pit.divisor(), 0x10000u);
    std::uint32_t before = m.mem.d(0x40, 0x6C);
    m.wait(pc::kSecond);
    // With the full divisor back, an interrupt is a whole BIOS tick. In the hooked case it still
    // comes through the player's handler, which must now pass on all of them; one in eight would
    // give about 2 in this second.
    EXPECT_NEAR(double(m.mem.d(0x40, 0x6C) - before), 18.0, 1.0) << "the BIOS clock runs on, through us or not";
    EXPECT_EQ(m.pic.in_service(), 0);
    // The routine holds references to this pass's `player` and `their_ticks`, so it must be off
    // the vector before they go out of scope.
    m.set_vector(8, bios);
  }
}

TEST_F(MidiPlayer, ShutdownWithoutInstallTouchesNothing) {
  pc::FarPtr bios = m.vector(8);
  // Channel 0, low byte then high byte, giving 0x4000. That is neither the BIOS's divisor nor the
  // player's, so a write by the shutdown would show.
  m.out(0x43, 0x36);
  m.out(0x40, 0x00);
  m.out(0x40, 0x40);
  MidiShutdown();
  EXPECT_EQ(m.vector(8), bios);
  EXPECT_EQ(m.pit.divisor(), 0x4000u);
}

TEST_F(MidiPlayer, ShutdownSilencesTheOpl) {
  // a chord held for a long time
  Bytes chord = {0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x64, 0x00, 0x43, 0x64, 0x00, 0xC9, 0x00, 0x00, 0x99, 0x24, 0x7F};
  Start(Song(0, 96, {Cat({chord, Delta(96 * 100), {0xFF, 0x2F, 0x00}})}));
  m.wait(100 * pc::kMillisecond);
  // Three notes on channel 1, the last two by running status, and one drum on channel 10.
  EXPECT_EQ(opl.keys_down(), 4);
  MidiShutdown();
  EXPECT_EQ(opl.keys_down(), 0);
  // The carriers' level registers of the nine voices. The low six bits are the attenuation, 3F the
  // quietest; the top two are key scaling and are masked off. Key-off alone would leave the
  // releases sounding.
  for (int v : {0x43, 0x44, 0x45, 0x4B, 0x4C, 0x4D, 0x53, 0x54, 0x55})
    EXPECT_EQ(opl.regs[std::size_t(v)] & 0x3F, 0x3F) << "carrier " << std::hex << v << " muted";
}

TEST_F(MidiPlayer, AVoiceIsHushedOnceItsReleaseHasDiedAway) {
  // A piano note of 0.5 s (its carrier releases at rate 5: 96 dB in about 2.5 s), the
  // song ending with it, or its tempo track holding on 20 s more.
  auto pitched = [&] {
    // Key-off clears one bit and leaves the pitch in A0 and B0, so a voice counts as hushed when
    // both registers are 0.
    int n = 0;
    for (int v = 0; v < 9; ++v) n += opl.regs[std::size_t(0xA0 + v)] || opl.regs[std::size_t(0xB0 + v)];
    return n;
  };
  struct Case {
    const char* what;
    std::uint32_t tempo_end;  // ticks
  } cases[] = {{"the song ends with the note", 96}, {"the song holds on after the note", 96 * 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes tempo = Cat({Delta(c.tempo_end), {0xFF, 0x2F, 0x00}});
    pc::Time start = Start(Song(1, 96, {tempo, Cat({{0x00, 0x90, 0x3C, 0x64}, Delta(96), {0x80, 0x3C, 0x00}, kEnd})}));
    // One second after the note-off, inside the release; the look at 4 s comes 3.5 s after it,
    // past the 2.5 s. In the first case the song is over by then, so the hushing has to go on
    // after its end.
    m.wait_until(start + 1500 * pc::kMillisecond);
    EXPECT_EQ(pitched(), 1) << "the tail still rings";
    m.wait_until(start + 4 * pc::kSecond);
    EXPECT_EQ(pitched(), 0) << "no phase left running at the note's pitch";
    for (int v : {0x43, 0x44, 0x45, 0x4B, 0x4C, 0x4D, 0x53, 0x54, 0x55})
      EXPECT_EQ(opl.regs[std::size_t(v)] & 0x3F, 0x3F) << "carrier " << std::hex << v << " at its lowest level";
    EXPECT_EQ(MidiIsPlaying(), c.tempo_end > 96 ? 0xFFFF : 0);
    MidiShutdown();
  }
}

TEST_F(MidiPlayer, TwelveVoicesOnNineKeepTheTuneTheBassTheDrumsAndTheChordsOuterNotes) {
  // A seven-note chord held four bars, a legato melody, a bass and drums: twelve notes
  // at once on the first beats, the melody's last note still ringing. The song at 120
  // beats a minute, 192 ticks a beat.
  std::ifstream in(TWELVE_VOICES, std::ios::binary);
  Bytes song{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(song.empty());
  struct Held {
    int channel, key;
    pc::Time on, off;
  };
  // When each note should sound, taken from the file with the player's own song reader.
  std::vector<Held> held;
  {
    m.mem.write(kSongAt, song.data(), song.size());
    midi::Song s;
    ASSERT_TRUE(midi::OpenSong(kSongAt.linear(), s));
    for (midi::Event ev; midi::ReadEvent(s, ev);) {
      // The mask keeps 8n and 9n, note-offs and note-ons.
      if (ev.kind != midi::EventKind::Channel || (ev.status & 0xE0) != 0x80) continue;
      pc::Time t = pc::Time(ev.tick) * 500000 * pc::kMicrosecond / 192;
      int ch = ev.status & 0x0F;
      // Closing comes before the push below, so a key struck again ends its earlier note and does
      // not close the new one. A note-on with velocity 0 ends a note and starts none.
      for (Held& h : held)
        if (h.channel == ch && h.key == ev.data1 && h.off == pc::kNever) h.off = t;
      if ((ev.status & 0xF0) == 0x90 && ev.data2) held.push_back({ch, ev.data1, t, pc::kNever});
    }
  }
  // The player's voice table and the chip's key bit must agree: the table alone could name a note
  // that was never keyed on the chip.
  auto sounding = [&](int ch, int key) {
    for (int v = 0; v < midi::kOplVoices; ++v)
      if (midi::g_opl_voice[v].keyed && midi::g_opl_voice[v].channel == ch && midi::g_opl_voice[v].note == key &&
          (opl.regs[std::size_t(0xB0 + v)] & 0x20))
        return true;
    return false;
  };
  pc::Time start = Start(song);
  int most = 0, missed_tune = 0, missed_outer = 0, missed_drums = 0;
  std::set<int> inner_lost;
  // Four bars at 120 beats a minute are 8 s, looked at every 5 ms.
  for (pc::Time t = 10 * pc::kMillisecond; t < 8 * pc::kSecond; t += 5 * pc::kMillisecond) {
    m.wait_until(start + t);
    int wanted = 0;
    for (const Held& h : held) {
      // away from the edges, where the player's tick rounds the time
      if (t < h.on + 10 * pc::kMillisecond || t > h.off - 10 * pc::kMillisecond) continue;
      ++wanted;
      // Channels count from 0 here: 0 is the chord, 1 and 2 the melody and bass, 9 the drums.
      bool tune = h.channel == 1 || h.channel == 2, outer = h.channel == 0 && (h.key == 48 || h.key == 85);
      // A window as wide as one step, so a drum is looked at once, just after its stroke; it may
      // lose its voice later.
      if (h.channel == 9 && t < h.on + 15 * pc::kMillisecond) missed_drums += !sounding(9, h.key);
      if (tune) missed_tune += !sounding(h.channel, h.key);
      else if (outer) missed_outer += !sounding(h.channel, h.key);
      else if (h.channel == 0 && !sounding(0, h.key)) inner_lost.insert(h.key);
    }
    most = std::max(most, wanted);
  }
  // Counts different keys, however long each was missing. Of the chord's five inner notes at most
  // three may go, as twelve notes on nine voices leave three over.
  int inner_gone = int(inner_lost.size());
  EXPECT_EQ(most, 12) << "the song wants more voices than the chip has";
  EXPECT_EQ(missed_tune, 0) << "melody and bass notes are all heard, each for its whole length";
  EXPECT_EQ(missed_outer, 0) << "the chord's bass and top hold";
  EXPECT_EQ(missed_drums, 0) << "every drum is heard, the downbeats' with the chord too";
  EXPECT_GT(inner_gone, 0) << "what gives way is inner notes of the held chord (and drum and melody tails)";
  EXPECT_LT(inner_gone, 4);
}

TEST_F(MidiPlayer, MpuGetsResetUartModeAndTheMessagesByteByByte) {
  // running status in the file; the device gets every status byte
  Bytes notes = {0x00, 0x91, 0x3C, 0x64, 0x00, 0x40, 0x64, 0x00, 0xC1, 0x05, 0x60, 0x81, 0x3C, 0x00, 0x00, 0x40, 0x00};
  Start(Song(0, 96, {Cat({notes, kEnd})}), 0x330, 2);
  // FF resets the interface and 3F puts it in UART mode.
  EXPECT_EQ(mpu.commands, (std::vector<std::uint8_t>{0xFF, 0x3F}));
  m.wait(pc::kSecond);
  EXPECT_EQ(MidiIsPlaying(), 0);
  // The first 14 bytes are the song's own; the silence sent at its end follows them.
  EXPECT_EQ(Bytes(mpu.bytes.begin(), mpu.bytes.begin() + 14),
            (Bytes{0x91, 0x3C, 0x64, 0x91, 0x40, 0x64, 0xC1, 0x05, 0x81, 0x3C, 0x00, 0x81, 0x40, 0x00}));
  EXPECT_EQ(mpu.written_while_busy, 0);
  std::size_t sent = mpu.bytes.size();
  MidiShutdown();
  ASSERT_EQ(mpu.bytes.size(), sent + 16 * 6);
  for (int ch = 0; ch < 16; ++ch) {
    const std::uint8_t* b = &mpu.bytes[sent + std::size_t(ch) * 6];
    // Controller 123 is All Notes Off and 120 All Sound Off, each sent with its own status byte.
    EXPECT_EQ(Bytes(b, b + 6), (Bytes{std::uint8_t(0xB0 | ch), 123, 0, std::uint8_t(0xB0 | ch), 120, 0}))
        << "channel " << ch + 1;
  }
  EXPECT_EQ(mpu.written_while_busy, 0);
}

TEST_F(MidiPlayer, AnInterfaceThatTakesNoMoreBytesCostsAMillisecondAByte) {
  Start(Song(0, 96, {Cat({{0x00, 0x90, 0x3C, 0x64}, kEnd})}), 0x330, 2);
  m.wait(100 * pc::kMillisecond);  // the song has ended and its silence gone out
  ASSERT_EQ(MidiIsPlaying(), 0);
  // From here on the status port reports busy for good.
  mpu.busy_until = pc::kNever;
  std::size_t sent = mpu.bytes.size();
  pc::Time t = m.now();
  MidiShutdown();  // 96 bytes, each given up on
  EXPECT_EQ(mpu.bytes.size(), sent);
  EXPECT_GE(m.now() - t, 96 * pc::kMillisecond);
  // 20 us a byte is left for the polling itself, so the whole burst may take 97.92 ms at most.
  EXPECT_LT(m.now() - t, 96 * (pc::kMillisecond + 20 * pc::kMicrosecond));
}

// Uses the emulated interface with its FIFO, where the capture device has no queue and counts a
// write made while busy.
TEST(MidiPlayerAlone, TheMpuLosesNoByteOfTheSilenceBurst) {
  pc::Machine m;
  pc::Run run{m};
  pc::Mpu401 mpu(m.config());
  m.ports.map(pc::Mpu401::kDataPort, pc::Mpu401::kStatusPort, &mpu, "mpu401");
  MidiSetDevice(0x330, 2);
  ASSERT_TRUE(mpu.uart_mode());
  MidiInstall(0);
  pc::Time t = m.now();
  MidiShutdown();  // All Notes Off and All Sound Off on 16 channels: 96 bytes
  EXPECT_EQ(mpu.overruns(), 0u);
  // all but the FIFO's 16 waited for room, and each found it as a byte left
  EXPECT_GE(m.now() - t, 80 * pc::Mpu401::kByteTime);
  EXPECT_LT(m.now() - t, 81 * pc::Mpu401::kByteTime);
}

TEST(MidiPlayerAlone, AnInterfaceLeftInUartModeIsFoundAgain) {
  pc::Machine m;
  pc::Run run{m};
  pc::install_dos(m);
  pc::Mpu401 mpu(m.config());
  m.ports.map(pc::Mpu401::kDataPort, pc::Mpu401::kStatusPort, &mpu, "mpu401");
  MidiSetDevice(0x330, 2);
  ASSERT_TRUE(mpu.uart_mode());
  // a second start: the first reset only ends UART mode, unanswered; the second is answered
  pc::Time t = m.now();
  MidiSetDevice(0x330, 2);
  EXPECT_TRUE(mpu.uart_mode());
  // A BIOS tick is about 55 ms, so two take 110 ms and the limit leaves some room above one such
  // wait.
  EXPECT_LT(m.now() - t, 150 * pc::kMillisecond) << "one unanswered reset waits a BIOS tick or two";
  MidiInstall(0);
  Bytes song = Song(0, 96, {Cat({{0x00, 0x90, 0x3C, 0x64}, kEnd})});
  m.mem.write(kSongAt, song.data(), song.size());
  MidiPlaySong(kSongAt);
  m.wait(20 * pc::kMillisecond);
  EXPECT_NE(mpu.next_byte(), pc::kNever) << "the note is on the cable";
  EXPECT_EQ(mpu.overruns(), 0u);
  MidiShutdown();
}

TEST(MidiPlayerAlone, SilentMpuIsGivenUpOnAndTheSongKeepsItsTime) {
  pc::Machine m;  // nothing at 0x330
  pc::Run run{m};
  pc::install_dos(m);
  pc::Time t = m.now();
  MidiSetDevice(0x330, 2);
  // Two waits of up to 110 ms make 220 ms.
  EXPECT_LT(m.now() - t, 300 * pc::kMillisecond) << "two resets, each given a BIOS tick or two";
  MidiInstall(0);
  Bytes song = Song(0, 96, {Cat({{0x00, 0x90, 0x3C, 0x64}, Delta(192), {0x80, 0x3C, 0x00}, kEnd})});
  m.mem.write(kSongAt, song.data(), song.size());
  // Read again so that the resets' waits stay out of the song's time; 192 ticks at the default
  // tempo are 1 s.
  t = m.now();
  MidiPlaySong(kSongAt);
  while (MidiIsPlaying()) m.wait(pc::kMillisecond);
  EXPECT_LE(std::llabs(m.now() - t - pc::kSecond), kPlayerTick / 2 + pc::kMillisecond);
  MidiShutdown();
}

TEST_F(MidiPlayer, ChannelMapLeavesChannelsSilent) {
  Bytes notes = {0x00, 0x90, 0x3C, 0x64, 0x00, 0x91, 0x40, 0x64};
  MidiSetDevice(0x330, 2);
  // Bit 0 stands for channel 1, so the 90 note is dropped and the 91 note goes out.
  MidiInstall(0x0001);  // channel 1 left out
  Bytes song = Song(0, 96, {Cat({notes, kEnd})});
  m.mem.write(kSongAt, song.data(), song.size());
  MidiPlaySong(kSongAt);
  // Nothing waits after MidiPlaySong, so the events at tick 0 and the start of the closing silence
  // must be out by the time it returns.
  EXPECT_EQ(Bytes(mpu.bytes.begin(), mpu.bytes.begin() + 4), (Bytes{0x91, 0x40, 0x64, 0xB0}))
      << "the second note, then the silence at the song's end";
}

}  // namespace

// The player's five operations and its timer handler. The handler runs the song at
// kPlayerDivisor timer clocks a tick and hands every 65536 clocks on to the handler it
// replaced, so the BIOS clock keeps its 18.2 Hz.
#include "players/midi/midi.h"

#include "pc/pc.h"
#include "pc/program.h"
#include "players/midi/midi_clock.h"
#include "players/midi/midi_song.h"
#include "players/midi/mpu_uart.h"
#include "players/midi/opl_fm.h"
#include "players/midi/timer_count.h"

namespace {

constexpr std::uint16_t kPlayerDivisor = 8192;  // 145.6 Hz: 6.9 ms a tick
constexpr std::uint8_t kTimerVector = 0x08;

enum class Device { None, Opl, Mpu };

Device g_device = Device::None;
bool g_installed = false;
pc::FarPtr g_old_timer, g_our_timer;
std::uint32_t g_chain_clocks = 0;
std::uint16_t g_muted_channels = 0;
midi::Song g_song;
midi::SongClock g_clock;
std::int64_t g_song_clocks = 0;  // the song's time at the last tick, in timer clocks
std::uint16_t g_playing = 0;
bool g_tails = false;  // after a song's end, the FM chip's release tails still ring
const pc::StartValues kStart{g_device,       g_installed, g_old_timer,   g_our_timer, g_chain_clocks, g_muted_channels,
                             g_song,         g_clock,     g_song_clocks, g_playing,   g_tails};

void SendMessage(const midi::Event& ev) {
  if (g_muted_channels & (1u << (ev.status & 0x0F))) return;
  if (g_device == Device::Opl) midi::OplMessage(ev.status, ev.data1, ev.data2);
  else if (g_device == Device::Mpu) midi::MpuMessage(ev.status, ev.data1, ev.data2);
}

void ReleaseNotes() {
  if (g_device == Device::Opl) midi::OplReleaseAll();
  else if (g_device == Device::Mpu) midi::MpuSilence();
}

// Plays every event due before `until` (song time in timer clocks); when the last
// track has ended the song is over.
void PlayEventsBefore(std::int64_t until) {
  if (g_device == Device::Opl) midi::OplNextTick();
  for (std::uint64_t tick; (tick = midi::NextTick(g_song)) != midi::kNoTick;) {
    if (std::int64_t(midi::ClockAt(g_clock, tick)) >= until) return;
    midi::Event ev;
    midi::ReadEvent(g_song, ev);
    if (ev.kind == midi::EventKind::Channel) SendMessage(ev);
    else if (ev.kind == midi::EventKind::Tempo) midi::SetTempo(g_clock, ev.tick, ev.tempo);
  }
  g_playing = 0;
  ReleaseNotes();
  g_tails = g_device == Device::Opl;
}

void MidiTimer() {
  if (!g_installed) {  // someone hooked over us and still calls us: only pass it on
    pc::call_handler(g_old_timer);
    return;
  }
  if (g_playing) {
    // each event goes out at the tick nearest to its time
    g_song_clocks += kPlayerDivisor;
    PlayEventsBefore(g_song_clocks + kPlayerDivisor / 2);
  } else if (g_tails) {
    g_tails = midi::OplNextTick();  // each voice is silenced once its tail has died away
  }
  g_chain_clocks += kPlayerDivisor;
  if (g_chain_clocks >= 0x10000) {
    g_chain_clocks -= 0x10000;
    pc::call_handler(g_old_timer);  // it acknowledges the interrupt
  } else {
    pc::outportb(0x20, 0x20);
  }
}

// Channel 0, low then high byte, in `mode`: 2 (rate generator, whose count runs down
// once an interrupt, so that a latched count is the time left) for the player, 3
// (square wave) as the BIOS has it.
void SetTimer(std::uint8_t mode, std::uint16_t divisor) {
  pc::outportb(0x43, std::uint8_t(0x30 | mode << 1));
  pc::outportb(0x40, std::uint8_t(divisor));
  pc::outportb(0x40, std::uint8_t(divisor >> 8));
}

}  // namespace

void MidiSetDevice(std::uint16_t port, std::uint16_t mode) {
  pc::disable();
  g_playing = 0;
  g_tails = false;
  g_device = Device::None;  // the timer handler leaves the device alone meanwhile
  pc::enable();
  Device chosen = mode == 0 ? Device::Opl : mode == 2 ? Device::Mpu : Device::None;
  if (chosen == Device::Opl) midi::OplReset(port);
  else if (chosen == Device::Mpu) midi::MpuReset(port);
  g_device = chosen;
}

void MidiInstall(std::uint16_t channel_map) {
  pc::disable();
  g_muted_channels = channel_map;
  if (!g_installed) {
    g_our_timer = pc::handler_address(MidiTimer);
    g_old_timer = pc::getvect(kTimerVector);
    pc::setvect(kTimerVector, g_our_timer);
    g_chain_clocks = 0;
    SetTimer(2, kPlayerDivisor);
    g_installed = true;
  }
  pc::enable();
}

void MidiPlaySong(pc::FarPtr song) {
  pc::disable();
  if (g_playing) ReleaseNotes();
  g_playing = 0;
  g_tails = false;
  if (g_device == Device::Opl) midi::OplResetChannels();
  if (midi::OpenSong(song.linear(), g_song)) {
    g_clock = midi::StartClock(g_song.division);
    // the song is this far on when the next tick comes
    std::uint16_t left = midi::TimerCount();  // clocks to the next tick, in mode 2
    g_song_clocks = std::int64_t(left) - kPlayerDivisor;
    g_playing = 0xFFFF;
    PlayEventsBefore(left / 2);  // what lies at tick 0 sounds at once
  }
  pc::enable();
}

void MidiShutdown() {
  pc::disable();
  g_playing = 0;
  g_tails = false;
  if (g_device == Device::Opl) midi::OplSilence();
  else if (g_device == Device::Mpu) midi::MpuSilence();
  if (g_installed) {
    if (pc::getvect(kTimerVector) == g_our_timer) pc::setvect(kTimerVector, g_old_timer);
    SetTimer(3, 0);
    g_installed = false;
  }
  pc::enable();
}

std::uint16_t MidiIsPlaying() { return g_playing; }

// The player: a line every `speed` ticks, read from the pattern that the order list
// names, and on every tick the slides of the line under way. Its state is one plain
// global that every run starts afresh.
#include "players/rad/rad.h"

#include <initializer_list>

#include "pc/program.h"
#include "players/rad/rad_tune.h"
#include "players/rad/rad_voice.h"

namespace {

enum Effect : std::uint8_t {
  kPitchUp = 0x1,
  kPitchDown = 0x2,
  kToneSlide = 0x3,
  kToneAndVolumeSlide = 0x5,
  kVolumeSlide = 0xA,
  kSetVolume = 0xC,
  kBreak = 0xD,
  kSetSpeed = 0xF,
};
constexpr std::uint8_t kKeyOffNote = 15;

struct Song {
  bool playing;
  rad::Tune tune;
  std::uint8_t speed;      // ticks a line
  std::uint8_t countdown;  // ticks to the next line
  std::uint8_t order;      // the order list's entry playing
  std::uint8_t line;
  std::uint32_t at;        // the pattern's next stored line; 0: none
  std::int8_t jump;        // the line a break goes to in the next pattern, or -1
  rad::Registers regs;
  rad::Voice voice[rad::kChannels];
};

Song g_song;
const pc::StartValues kStart{g_song};

// Follows the order list to its entry `g_song.order` (past the end: back to the start).
// A jump marker there goes on at the entry it names, whose low seven bits are then the
// pattern: a marker is never followed twice, so that markers cannot loop.
void enter_order() {
  const rad::Tune& t = g_song.tune;
  if (g_song.order >= t.order_count) g_song.order = 0;
  std::uint8_t entry = rad::byte_at(t, t.orders + g_song.order);
  if (entry & 0x80) {
    g_song.order = entry & 0x7F;
    entry = rad::byte_at(t, t.orders + g_song.order) & 0x7F;
  }
  g_song.at = entry < rad::kPatterns ? t.pattern[entry] : 0;
}

// A signed step a tick: 1-49 down that much, 51-99 up by the part past 50; read as a
// signed byte, so that 128 and above raise by 256 less the value.
std::int8_t volume_step(std::uint8_t param) {
  std::int8_t step = std::int8_t(param);
  return step >= 50 ? std::int8_t(50 - step) : step;
}

void play_cell(const rad::Cell& c) {
  rad::Voice& v = g_song.voice[c.channel];
  if (c.effect == kToneSlide) {  // the note is the slide's goal, not played
    rad::set_tone_goal(v, c.note, c.octave);
    rad::start_tone_slide(v, c.param);
    return;
  }
  if (c.instrument) rad::load_instrument(g_song.regs, v, c.channel, g_song.tune, c.instrument);
  if (c.note) {
    if (c.note == kKeyOffNote) v.keys |= rad::kRelease;
    rad::play_note(g_song.regs, v, c.channel, c.note, c.octave);
  }
  switch (c.effect) {
    case kPitchUp:
      v.pitch_step = std::int8_t(c.param);
      break;
    case kPitchDown:
      v.pitch_step = std::int8_t(-std::int8_t(c.param));
      break;
    case kVolumeSlide:
      v.volume_step = volume_step(c.param);
      break;
    case kToneAndVolumeSlide:
      v.volume_step = volume_step(c.param);
      rad::start_tone_slide(v, c.param);
      break;
    case kSetVolume:
      rad::set_volume(g_song.regs, v, c.channel, c.param);
      break;
    case kBreak:
      if (c.param < rad::kLines) g_song.jump = std::int8_t(c.param);
      break;
    case kSetSpeed:
      g_song.speed = g_song.countdown = c.param;
      break;
  }
}

// One line: the last one's slides end, its cells play, and the song steps to the next
// line, or after line 63 or a break to the next order entry.
void play_line() {
  for (rad::Voice& v : g_song.voice) v.pitch_step = v.volume_step = v.tone_step = 0;
  g_song.jump = -1;
  const rad::Tune& t = g_song.tune;
  std::uint32_t at = g_song.at;
  if (at && (rad::byte_at(t, at) & 0x7F) <= g_song.line) {
    std::uint8_t line = rad::byte_at(t, at++);
    // the check saw these bytes, but the program may have changed them since
    for (bool last = false; !last && at < rad::kEnd;) {
      rad::Cell c = rad::read_cell(t, at);
      if (c.channel < rad::kChannels) play_cell(c);
      last = c.last;
    }
    g_song.at = line & 0x80 ? 0 : at;
  }
  if (++g_song.line >= rad::kLines || g_song.jump >= 0) {
    g_song.line = std::uint8_t(g_song.jump >= 0 ? g_song.jump : 0);
    ++g_song.order;
    enter_order();
    if (g_song.line > 0) g_song.at = rad::skip_to_line(t, g_song.at, g_song.line);
  }
}

void run_slides(int channel) {
  rad::Voice& v = g_song.voice[channel];
  if (v.pitch_step) rad::slide_pitch(g_song.regs, v, channel, v.pitch_step, false);
  if (v.volume_step) {
    std::int8_t volume = std::int8_t(v.volume - v.volume_step);  // wraps as a signed byte
    rad::set_volume(g_song.regs, v, channel, volume < 0 ? 0 : std::uint8_t(volume));
  }
  if (v.tone_step) rad::slide_pitch(g_song.regs, v, channel, v.tone_step, true);
}

// Clears the voices' registers block by block, envelopes at their fastest rates and
// lowest sustain so that nothing still sounds, in the order AdPlug's player reached the
// chip (it laid a version 1 tune out for an OPL3, folded back onto this one): in each
// block the first and second three voices in turn, then the last three, and in the
// operator blocks the six slots past them too, which no voice has.
void clear_chip() {
  for (int block : {0x20, 0x40, 0x60, 0x80, 0xA0, 0xB0, 0xC0, 0xE0}) {
    std::uint8_t value = block == 0x60 || block == 0x80 ? 0xFF : 0;
    auto put = [&](int reg) { rad::write_register(g_song.regs, std::uint8_t(reg), value); };
    bool per_voice = block >= 0xA0 && block <= 0xC0;
    int second = per_voice ? 3 : 8, count = per_voice ? 3 : 6;
    for (int i = 0; i < count; ++i) {
      put(block + i);
      put(block + second + i);
    }
    if (per_voice) {
      for (int i = 6; i < 9; ++i) put(block + i);
      if (block == 0xB0) put(0xBD);
    } else {
      for (int i = 16; i < 30 && block + i <= 0xF5; ++i)
        if (i < 22 || i >= 24) put(block + i);
    }
  }
  rad::write_register(g_song.regs, 0x01, 0x20);  // waveforms other than the sine
  rad::write_register(g_song.regs, 0x08, 0);
  rad::write_register(g_song.regs, 0xBD, 0);  // melodic mode
}

}  // namespace

int rad_init_player(std::uint16_t segment) {
  g_song = Song{};
  for (int reg = 0x01; reg <= 0xF5; ++reg) rad::write_register(g_song.regs, std::uint8_t(reg), 0);
  if (!rad::read_tune(segment, g_song.tune)) return 0;
  clear_chip();
  g_song.speed = g_song.tune.speed;
  g_song.countdown = 1;
  enter_order();
  g_song.playing = true;
  return 1;
}

void rad_play_tick() {
  if (!g_song.playing) return;
  if (--g_song.countdown == 0) {  // at speed 0 the count wraps: 256 ticks a line
    g_song.countdown = g_song.speed;
    play_line();
  }
  for (int channel = 0; channel < rad::kChannels; ++channel) run_slides(channel);
}

// Clears the registers so that no voice sounds. Zeros alone would leave each
// envelope where it was (release rate 0 holds it) at full level: every operator gets
// its lowest level (3Fh) and its fastest release instead, and the keys go off with
// B0h-B8h, so what still sounds dies away within a few milliseconds.
void rad_end_player() {
  g_song.playing = false;
  for (int reg = 0x20; reg <= 0xF5; ++reg) {
    std::uint8_t value = 0;
    if (reg >= 0x40 && reg <= 0x55) value = 0x3F;
    if (reg >= 0x80 && reg <= 0x95) value = 0x0F;
    rad::write_register(g_song.regs, std::uint8_t(reg), value);
  }
}

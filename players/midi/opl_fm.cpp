#include "players/midi/opl_fm.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "pc/program.h"
#include "players/midi/opl_voice.h"
#include "players/opl/opl_write.h"

extern const unsigned char genmidi_bank[];

namespace midi {

namespace {

// The bank: "#OPL_II#", then 175 records of 36 bytes (flags, fine tune, fixed note,
// two voices of 16 bytes); 0-127 are the programs, 128-174 the drum keys 35-81.
constexpr int kRecordSize = 36;
constexpr int kFirstDrum = 35, kLastDrum = 81;
constexpr std::uint8_t kFixedPitch = 0x01, kDoubleVoice = 0x04;
// In a record's voice: modulator bytes 0-5, feedback 6, carrier 7-12, note offset 14-15.
constexpr int kCarrier = 7, kFeedback = 6;
// Operator bytes: 0 character (20h), 1 attack/decay (60h), 2 sustain/release (80h),
// 3 wave (E0h), 4 key scale (40h bits 6-7), 5 level (40h bits 0-5).
constexpr std::uint8_t kOperatorSlot[kOplVoices] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
constexpr std::uint8_t kKeyOn = 0x20;
constexpr int kSteps = 32;  // pitch steps per semitone
constexpr int kTopPitch = 114 * kSteps;  // f-number 1023 in block 7 is just above it

struct Channel {
  std::uint8_t program = 0, volume = 100, expression = 127;
  int bend = 0;  // in pitch steps
  bool pedal = false;
};

std::uint16_t g_port = 0x388;
Channel g_channel[16];
std::uint32_t g_events = 0;  // counts key ons and offs, to age the voices
const pc::StartValues kStart{g_port, g_channel, g_events};

void Write(std::uint8_t reg, std::uint8_t value) { opl::Write(g_port, reg, value); }

const std::uint8_t* Record(int index) { return genmidi_bank + 8 + index * kRecordSize; }
const std::uint8_t* VoiceData(const OplVoice& v) { return v.instrument + 4 + (v.second ? 16 : 0); }

// Attenuation in the chip's 0.75 dB steps for a General MIDI gain of (x / 127)^2
// per factor: 40 log10 of each of velocity, volume and expression, less kLiftDb. The
// bank's instruments carry that much attenuation of their own, so that the louder
// notes can give some of it up (a negative figure here) and the levels of the bank
// can balance the instruments both ways; an operator is never louder than the chip's
// full level.
constexpr double kLiftDb = 18.0;

int Attenuation(const OplVoice& v) {
  const Channel& c = g_channel[v.channel];
  double gain = double(v.velocity) * c.volume * c.expression;
  if (gain <= 0) return 63;
  double db = -40.0 * std::log10(gain / (127.0 * 127.0 * 127.0)) - kLiftDb;
  return int(std::lround(db / 0.75));
}

void WriteLevels(int index) {
  const OplVoice& v = g_opl_voice[index];
  const std::uint8_t* d = VoiceData(v);
  int atten = Attenuation(v);
  std::uint8_t slot = kOperatorSlot[index];
  auto level = [&](const std::uint8_t* op, int extra) {
    int l = std::clamp((op[5] & 0x3F) + extra, 0, 63);
    return std::uint8_t((op[4] & 0xC0) | l);
  };
  bool additive = d[kFeedback] & 1;
  Write(std::uint8_t(0x40 + slot), level(d, additive ? atten : 0));
  Write(std::uint8_t(0x43 + slot), level(d + kCarrier, atten));
}

// An envelope rate r (decay or release) takes the level down the chip's whole 96 dB in
// about 39 s / 2^(r-1); rate 0 holds it.
constexpr double kTickSeconds = 8192.0 / 1193182.0;
double FallTicks(int rate) { return 39.28 / std::exp2(rate - 1) / kTickSeconds; }

// How loud a voice starts and how its envelope falls, for the choice of a voice to
// take: down to the sustain level (3 dB steps) when the operator sustains, to silence
// when not. The carrier's, or in an additive voice whichever of its two operators
// stays the louder.
void Reckon(OplVoice& v) {
  const std::uint8_t* d = VoiceData(v);
  bool additive = d[kFeedback] & 1;
  v.level_db = v.fall_db = v.floor_db = 1000.0f;
  for (const std::uint8_t* op : {d + kCarrier, additive ? d : d + kCarrier}) {
    int rate = op[1] & 0x0F;
    bool sustains = op[0] & 0x20;
    v.level_db = std::min(v.level_db, float(0.75 * std::clamp((op[5] & 0x3F) + Attenuation(v), 0, 63)));
    v.fall_db = std::min(v.fall_db, rate ? float(96.0 / FallTicks(rate)) : 0.0f);
    v.floor_db = std::min(v.floor_db, sustains ? float(3 * (op[2] >> 4)) : 96.0f);
  }
}

// The tick by which a voice keyed off now has released all the way down: the slower of
// its sounding operators' releases (both in an additive voice, else the carrier); one
// that holds (rate 0) is left to sound.
std::uint32_t QuietAt(const OplVoice& v) {
  const std::uint8_t* d = VoiceData(v);
  int rate = d[kCarrier + 2] & 0x0F;
  if (d[kFeedback] & 1) rate = std::min(rate, d[2] & 0x0F);
  return g_opl_moment + (rate ? std::uint32_t(std::ceil(FallTicks(rate))) + 1 : 0x7FFFFFFFu);
}

void LoadInstrument(int index) {
  OplVoice& v = g_opl_voice[index];
  const std::uint8_t* d = VoiceData(v);
  if (v.loaded == d) return;
  v.loaded = d;
  std::uint8_t slot = kOperatorSlot[index];
  for (int op = 0; op < 2; ++op) {
    const std::uint8_t* o = d + op * kCarrier;
    std::uint8_t s = std::uint8_t(slot + op * 3);
    Write(std::uint8_t(0x20 + s), o[0]);
    Write(std::uint8_t(0x60 + s), o[1]);
    Write(std::uint8_t(0x80 + s), o[2]);
    Write(std::uint8_t(0xE0 + s), o[3] & 3);
  }
  Write(std::uint8_t(0xC0 + index), d[kFeedback] & 0x0F);
}

// F-number and block for a pitch in steps above MIDI note 0, as register A0h/B0h hold them.
void WritePitch(int index, bool key) {
  OplVoice& v = g_opl_voice[index];
  int pitch = v.pitch + g_channel[v.channel].bend;
  if (pitch < 0) pitch = 0;
  // Above about 6.2 kHz the f-number runs out even in the top block: an octave lower.
  while (pitch > kTopPitch) pitch -= 12 * kSteps;
  double hz = 440.0 * std::exp2((pitch / double(kSteps) - 69.0) / 12.0);
  int block = 0;
  double fnum = hz * double(1 << 20) / 49716.0;
  while (fnum >= 1023.5 && block < 7) {
    fnum /= 2;
    ++block;
  }
  int f = int(fnum + 0.5);
  if (f > 1023) f = 1023;
  v.block_fnum_hi = std::uint8_t(block << 2 | f >> 8);
  Write(std::uint8_t(0xA0 + index), std::uint8_t(f));
  Write(std::uint8_t(0xB0 + index), std::uint8_t(v.block_fnum_hi | (key ? kKeyOn : 0)));
}

void KeyOff(int index) {
  OplVoice& v = g_opl_voice[index];
  v.keyed = v.sustained = false;
  v.age = ++g_events;
  if (v.instrument) v.quiet_at = QuietAt(v);
  Write(std::uint8_t(0xB0 + index), v.block_fnum_hi);
}

// Silences a keyed-off voice as fast as the chip can: lowest level, fastest release,
// and f-number 0, so that its phase stops and not even the lowest bit of the output
// goes on toggling at the note's pitch. The instrument is loaded again before the
// voice next plays.
void Hush(int index) {
  for (int op : {0, 3}) {
    Write(std::uint8_t(0x40 + kOperatorSlot[index] + op), 0x3F);
    Write(std::uint8_t(0x80 + kOperatorSlot[index] + op), 0x0F);
  }
  g_opl_voice[index].loaded = nullptr;
  g_opl_voice[index].block_fnum_hi = 0;
  Write(std::uint8_t(0xA0 + index), 0);
  Write(std::uint8_t(0xB0 + index), 0);
}

void Mute(int index) {
  KeyOff(index);
  Hush(index);
}

void StartVoice(int index, int channel, std::uint8_t note, std::uint8_t velocity, const std::uint8_t* record,
                bool second) {
  OplVoice& v = g_opl_voice[index];
  if (v.keyed) KeyOff(index);
  v.channel = channel;
  v.note = note;
  v.velocity = velocity;
  v.instrument = record;
  v.second = second;
  const std::uint8_t* d = VoiceData(v);
  // A fixed-pitch instrument (most drums) plays its own note whatever the key; any
  // other plays the key moved by its voice's note offset. A second voice is detuned
  // by the record's fine tuning, in 1/64 semitones from 128. The bank's notes sound
  // an octave above the MIDI key's pitch in the f-number (its voices are built for it:
  // a carrier at multiple 0.5 sounds at the key's own pitch).
  int key = 12 + ((record[0] & kFixedPitch) ? record[3] : note + std::int16_t(d[14] | d[15] << 8));
  v.pitch = key * kSteps + (second ? record[2] / 2 - 64 : 0);
  v.keyed = true;
  v.age = ++g_events;
  v.moment = g_opl_moment;
  Reckon(v);
  LoadInstrument(index);
  WriteLevels(index);
  WritePitch(index, true);
}

void NoteOn(int channel, std::uint8_t note, std::uint8_t velocity) {
  const std::uint8_t* record;
  if (channel == kPercussionChannel) {
    if (note < kFirstDrum || note > kLastDrum) return;
    record = Record(128 + note - kFirstDrum);
  } else {
    record = Record(g_channel[channel].program);
  }
  int v = OplChooseVoice(channel);
  if (v < 0) return;
  StartVoice(v, channel, note, velocity, record, false);
  if (record[0] & kDoubleVoice) {
    int w = OplFreeVoice();
    if (w >= 0) StartVoice(w, channel, note, velocity, record, true);
  }
}

void NoteOff(int channel, std::uint8_t note) {
  for (int i = 0; i < kOplVoices; ++i) {
    OplVoice& v = g_opl_voice[i];
    if (!v.keyed || v.sustained || v.channel != channel || v.note != note) continue;
    if (g_channel[channel].pedal) v.sustained = true;
    else KeyOff(i);
  }
}

// Applies `fn` to every keyed voice of a channel.
template <typename Fn>
void EachVoice(int channel, Fn fn) {
  for (int i = 0; i < kOplVoices; ++i)
    if (g_opl_voice[i].keyed && g_opl_voice[i].channel == channel) fn(i);
}

void Controller(int channel, std::uint8_t number, std::uint8_t value) {
  Channel& c = g_channel[channel];
  switch (number) {
    case 7:
    case 11:
      (number == 7 ? c.volume : c.expression) = value;
      EachVoice(channel, WriteLevels);
      break;
    case 64:
      c.pedal = value >= 64;
      if (!c.pedal) EachVoice(channel, [](int i) {
          if (g_opl_voice[i].sustained) KeyOff(i);
        });
      break;
    case 120:
      EachVoice(channel, Mute);
      break;
    case 121:
      c.expression = 127;
      c.pedal = false;
      c.bend = 0;
      EachVoice(channel, [](int i) {
        if (g_opl_voice[i].sustained) KeyOff(i);
        else WritePitch(i, true);
      });
      EachVoice(channel, WriteLevels);
      break;
    case 123:
      EachVoice(channel, KeyOff);
      break;
    default:
      break;
  }
}

}  // namespace

void OplReset(std::uint16_t port) {
  g_port = port;
  Write(0x01, 0x20);  // let the operators choose their waveforms
  Write(0x08, 0x00);
  Write(0xBD, 0x00);  // melodic mode, no rhythm section
  for (int i = 0; i < kOplVoices; ++i) {
    g_opl_voice[i] = OplVoice{};
    Mute(i);
  }
  OplResetChannels();
}

bool OplNextTick() {
  ++g_opl_moment;
  bool sounding = false;
  for (int i = 0; i < kOplVoices; ++i) {
    const OplVoice& v = g_opl_voice[i];
    if (!v.keyed && v.loaded && std::int32_t(g_opl_moment - v.quiet_at) >= 0) Hush(i);
    sounding = sounding || v.keyed || v.loaded;
  }
  return sounding;
}

void OplResetChannels() {
  for (Channel& c : g_channel) c = Channel{};
}

void OplMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80:
      NoteOff(channel, data1);
      break;
    case 0x90:
      if (data2) NoteOn(channel, data1, data2);
      else NoteOff(channel, data1);
      break;
    case 0xB0:
      Controller(channel, data1, data2);
      break;
    case 0xC0:
      g_channel[channel].program = data1;
      break;
    case 0xE0:
      // +-2 semitones over the 14-bit range
      g_channel[channel].bend = ((data2 << 7 | data1) - 8192) * 2 * kSteps / 8192;
      EachVoice(channel, [](int i) { WritePitch(i, true); });
      break;
    default:
      break;  // key and channel pressure: the voices have no aftertouch
  }
}

void OplReleaseAll() {
  for (int i = 0; i < kOplVoices; ++i)
    if (g_opl_voice[i].keyed) KeyOff(i);
}

void OplSilence() {
  for (int i = 0; i < kOplVoices; ++i) Mute(i);
}

}  // namespace midi

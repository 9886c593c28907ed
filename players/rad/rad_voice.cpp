/*
 * Turns one channel's note, volume and slides into OPL2 register writes. Loading an instrument
 * writes its operators and resets the volume but leaves the key alone, marking it to go up and
 * strike; the next note carries that out, so a line's instrument comes before its note and its
 * volume after both. Every write is also kept in the caller's register copy, from which later
 * steps take the key and key-scale bits, as the chip's registers cannot be read back.
 */
#include "players/rad/rad_voice.h"

#include "players/opl/opl_write.h"

namespace rad {

namespace {

constexpr std::uint16_t kOplAddress = 0x388;
constexpr int kFullVolume = 64;
// The f-numbers of the note nibbles 1-12, C# up to the C above.
constexpr std::uint16_t kNoteFnum[12] = {0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5,
                                         0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};
// A slide carries into the next block below kLowFnum or above kHighFnum.
constexpr std::uint16_t kLowFnum = 0x156, kHighFnum = 0x2AE;
constexpr std::uint8_t kKeyOn = 0x20;
// Each voice's carrier operator; its modulator is 3 below.
constexpr std::uint8_t kCarrierSlot[kChannels] = {0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};

// The instrument's bytes, in the module's order (carrier first in each pair).
enum Patch { kCarChar, kModChar, kCarLevel, kModLevel, kCarAttack, kModAttack,
             kCarSustain, kModSustain, kConnection, kCarWave, kModWave };

// With this bit set the modulator is heard directly beside the carrier, so the volume has to scale
// both.
bool additive(const Voice& v) { return v.patch[kConnection] & 1; }

// A key-scale/level byte with its attenuation scaled to `volume` of 64.
std::uint8_t scaled_level(std::uint8_t level, int volume) {
  // The level bits count attenuation, so they are inverted for scaling and inverted back: level
  // 10h at volume 32 gives 47 * 32 / 64 = 23, stored as 28h. Volume 64 changes nothing and volume
  // 0 gives 3Fh.
  int loudness = (~level & 0x3F) * volume / kFullVolume;
  return std::uint8_t((level & 0xC0) | (loudness ^ 0x3F));
}

void write_operator(Registers& r, std::uint8_t slot, const Voice& v, int character, int level_byte, bool carrier) {
  std::uint8_t level = v.patch[level_byte];
  write_register(r, std::uint8_t(0x20 + slot), v.patch[character]);
  write_register(r, std::uint8_t(0x40 + slot), carrier ? scaled_level(level, v.volume) : level);
  // The offsets 4 and 6 rely on the order of Patch: they lead from kCarChar to kCarAttack and
  // kCarSustain, and from kModChar to the modulator's pair.
  write_register(r, std::uint8_t(0x60 + slot), v.patch[character + 4]);
  write_register(r, std::uint8_t(0x80 + slot), v.patch[character + 6]);
  write_register(r, std::uint8_t(0xE0 + slot), v.patch[character == kCarChar ? kCarWave : kModWave]);
}

void write_pitch(Registers& r, int channel, std::uint16_t fnum, std::uint8_t block, std::uint8_t key) {
  write_register(r, std::uint8_t(0xA0 + channel), std::uint8_t(fnum));
  write_register(r, std::uint8_t(0xB0 + channel), std::uint8_t((fnum >> 8 & 3) | block << 2 | key));
}

}  // namespace

void write_register(Registers& r, std::uint8_t reg, std::uint8_t value) {
  r.value[reg] = value;
  opl::Write(kOplAddress, reg, value);
}

void load_instrument(Registers& r, Voice& v, int channel, const Tune& t, int number) {
  v.has_instrument = true;
  std::uint16_t at = t.instrument[number];
  for (int i = 0; i < kInstrumentBytes; ++i) v.patch[i] = at ? byte_at(t, at + std::uint32_t(i)) : 0;
  // Set before the operators are written, since their levels are scaled by it.
  v.volume = at ? kFullVolume : 0;
  std::uint8_t carrier = kCarrierSlot[channel];
  write_register(r, std::uint8_t(0xC0 + channel), v.patch[kConnection] & 0x0F);
  write_operator(r, carrier, v, kCarChar, kCarLevel, true);
  write_operator(r, std::uint8_t(carrier - 3), v, kModChar, kModLevel, additive(v));
  v.keys |= kRelease | kAttack;
}

void play_note(Registers& r, Voice& v, int channel, int note, int octave) {
  std::uint8_t b0 = std::uint8_t(0xB0 + channel);
  // The key bit has to fall before it rises again, or the envelope would not restart. The
  // register's other bits stay, so the old note releases at its own pitch.
  if (v.keys & kRelease) {
    v.keys &= std::uint8_t(~(kRelease | kDown));
    write_register(r, b0, r.value[b0] & ~kKeyOn);
  }
  if (note < 1 || note > 12) return;
  v.fnum = kNoteFnum[note - 1];
  v.block = std::uint8_t(octave);
  // After a key off with no instrument loaded since, kAttack is clear: a note then sets the pitch
  // but the key stays up.
  if (v.keys & kAttack) v.keys = std::uint8_t((v.keys & ~kAttack) | kDown);
  write_pitch(r, channel, v.fnum, v.block, v.keys & kDown ? kKeyOn : 0);
}

void set_volume(Registers& r, Voice& v, int channel, std::uint8_t volume) {
  v.volume = volume > kFullVolume ? kFullVolume : volume;
  if (!v.has_instrument) return;
  auto level = [&](std::uint8_t slot, int level_byte) {
    std::uint8_t reg = std::uint8_t(0x40 + slot);
    int loudness = ((v.patch[level_byte] & 0x3F) ^ 0x3F) * v.volume / kFullVolume;
    write_register(r, reg, std::uint8_t((r.value[reg] & 0xC0) | (loudness ^ 0x3F)));
  };
  level(kCarrierSlot[channel], kCarLevel);
  if (additive(v)) level(std::uint8_t(kCarrierSlot[channel] - 3), kModLevel);
}

void slide_pitch(Registers& r, Voice& v, int channel, std::int8_t step, bool to_goal) {
  // f-number arithmetic wraps at 16 bits, as the tracker's does
  std::uint16_t fnum = std::uint16_t(v.fnum + step);
  std::uint8_t block = v.block;
  if (fnum < kLowFnum) {
    if (block > 0) {
      --block;
      fnum = std::uint16_t(fnum + kHighFnum - kLowFnum);
    } else {
      fnum = kLowFnum;
    }
  } else if (fnum > kHighFnum) {
    if (block < 7) {
      ++block;
      // The limits lie about an octave apart, so 2B2h in block 3 becomes 15Ah in block 4, nearly
      // the same frequency.
      fnum = std::uint16_t(fnum - (kHighFnum - kLowFnum));
    } else {
      fnum = kHighFnum;
    }
  }
  if (to_goal) {
    bool above = block > v.tone_block || (block == v.tone_block && fnum >= v.tone_fnum);
    bool below = block < v.tone_block || (block == v.tone_block && fnum <= v.tone_fnum);
    // The step stays set once the goal is reached, so later ticks of the line overshoot and land
    // on it again.
    if (step >= 0 ? above : below) {
      fnum = v.tone_fnum;
      block = v.tone_block;
    }
  }
  v.fnum = fnum;
  v.block = block;
  write_pitch(r, channel, fnum, block, r.value[0xB0 + channel] & 0xE0);
}

void set_tone_goal(Voice& v, int note, int octave) {
  if (note < 1 || note > 12) return;
  v.tone_fnum = kNoteFnum[note - 1];
  v.tone_block = std::uint8_t(octave);
}

void start_tone_slide(Voice& v, std::uint8_t speed) {
  if (speed) v.tone_speed = speed;
  // a speed past 127 counts as a step downwards, as a signed byte
  std::int8_t step = std::int8_t(v.tone_speed);
  // Only a positive speed is turned towards the goal: 5 becomes -5 from block 4 to a goal in block
  // 3. Speed 200 reads as -56 and goes down wherever the goal lies.
  if (step > 0) {
    if (v.block > v.tone_block || (v.block == v.tone_block && v.fnum > v.tone_fnum)) step = std::int8_t(-step);
    else if (v.block == v.tone_block && v.fnum == v.tone_fnum) step = 0;
  }
  v.tone_step = step;
}

}  // namespace rad

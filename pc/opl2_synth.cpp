#include "pc/opl2_synth.h"

#include <algorithm>

#include "pc/opl2_synth_tables.h"

namespace pc {

namespace {

constexpr std::uint8_t kNoteKey = 1, kDrumKey = 2;  // an operator sounds while either is held

// The frequency multiplier, doubled: 1/2, 1, 2, ... 10, 10, 12, 12, 15, 15.
constexpr std::uint8_t kMultiple[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Key scaling's attenuation by the top 4 bits of fnum, in 4s of 1/256 octave, less 32 for
// each block below 8.
constexpr std::uint8_t kKeyScale[16] = {0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
// How far the KSL bits shift it down: off, half, quarter, whole.
constexpr std::uint8_t kKeyScaleShift[4] = {8, 1, 2, 0};
// The envelope's step patterns over 8 ticks (bit k for tick k). Up to rate 12 a step
// of 1 comes on the ticks marked, at 4 to 7 of every 8 steps of the rate's clock; from
// rate 13 on every tick steps, by 1 more where marked, doubled at 14, doubled again at 15.
constexpr std::uint8_t kSlowSteps[4] = {0xAA, 0xBA, 0xEE, 0xFE};
constexpr std::uint8_t kFastSteps[4] = {0x00, 0x03, 0x33, 0x3F};

// The operator of each offset in a register group (20h-35h, 40h-55h, ...), -1 for none.
int operator_at(int offset) {
  if (offset > 0x15 || (offset & 7) > 5) return -1;
  int channel = (offset >> 3) * 3 + (offset & 7) % 3;
  return 2 * channel + (offset & 7) / 3;
}

}  // namespace

Opl2Synth::Opl2Synth() : tables_(&opl2_tables()) {}

void Opl2Synth::write(std::uint8_t reg, std::uint8_t value) {
  if (reg == 0x01) {
    waveforms_ = value & 0x20;
    for (Operator& o : op_) o.wave = waveforms_ ? o.wave_select : 0;
    return;
  }
  if (reg == 0x08) {
    note_select_ = value & 0x40;  // read at the next frequency write
    return;
  }
  if (reg == 0xBD) {
    write_rhythm(value);
    return;
  }
  int group = reg & 0xE0, low = reg & 0x1F;
  if (group == 0x20 || group == 0x40 || group == 0x60 || group == 0x80 || group == 0xE0) {
    int op = operator_at(low);
    if (op >= 0) write_operator(op, std::uint8_t(group), value);
    return;
  }
  int ch = reg & 0x0F;
  if (ch > 8) return;
  Channel& c = ch_[ch];
  switch (reg & 0xF0) {
    case 0xA0:
      c.fnum = std::uint16_t((c.fnum & 0x300) | value);
      write_frequency(ch);
      break;
    case 0xB0:
      c.fnum = std::uint16_t((c.fnum & 0xFF) | (value & 3) << 8);
      c.block = (value >> 2) & 7;
      write_frequency(ch);
      for (int op : {2 * ch, 2 * ch + 1}) {
        if (value & 0x20) key_on(op, kNoteKey);
        else key_off(op, kNoteKey);
      }
      break;
    case 0xC0:
      c.feedback = (value >> 1) & 7;
      c.additive = value & 1;
      break;
    default:
      break;
  }
}

void Opl2Synth::write_operator(int op, std::uint8_t group, std::uint8_t value) {
  Operator& o = op_[op];
  switch (group) {
    case 0x20:
      o.am = value & 0x80;
      o.vib = value & 0x40;
      o.hold = value & 0x20;
      o.ksr = value & 0x10;
      o.mult = value & 0x0F;
      set_rate(op);
      set_step(op);
      break;
    case 0x40:
      o.ksl = value >> 6;
      o.tl = value & 0x3F;
      set_fixed(op);
      break;
    case 0x60:
      o.ar = value >> 4;
      o.dr = value & 0x0F;
      set_rate(op);
      break;
    case 0x80: {
      int level = value >> 4;
      o.sustain = std::uint16_t((level == 15 ? 31 : level) << 4);  // the top level is the bottom
      o.rr = value & 0x0F;
      set_rate(op);
      break;
    }
    default:  // 0xE0
      o.wave_select = value & 3;
      o.wave = waveforms_ ? o.wave_select : 0;
      break;
  }
}

void Opl2Synth::write_frequency(int ch) {
  Channel& c = ch_[ch];
  c.key_code = std::uint8_t(c.block << 1 | ((c.fnum >> (note_select_ ? 8 : 9)) & 1));
  c.key_scale = std::uint8_t(std::max(0, kKeyScale[c.fnum >> 6] * 4 - (8 - c.block) * 32));
  for (int op : {2 * ch, 2 * ch + 1}) {
    set_fixed(op);
    set_rate(op);
    set_step(op);
  }
}

void Opl2Synth::write_rhythm(std::uint8_t value) {
  tremolo_shift_ = (value & 0x80) ? 2 : 4;  // 4.8 dB deep, else 1.2 dB
  vibrato_shift_ = (value & 0x40) ? 0 : 1;  // 14 cents, else 7
  for (int op = 0; op < 18; ++op) set_step(op);
  rhythm_ = value & 0x20;
  // bass drum (both of channel 6), snare, tom, cymbal, hi-hat
  const struct {
    std::uint8_t bit;
    int op;
  } drums[] = {{0x10, 12}, {0x10, 13}, {0x08, 15}, {0x04, 16}, {0x02, 17}, {0x01, 14}};
  for (const auto& d : drums) {
    if (rhythm_ && (value & d.bit)) key_on(d.op, kDrumKey);
    else key_off(d.op, kDrumKey);
  }
}

void Opl2Synth::key_on(int op, std::uint8_t kind) {
  Operator& o = op_[op];
  if (!o.key) {
    o.stage = kAttack;
    set_rate(op);
    if (rate_of(op) >> 2 == 15) {  // rate 15 has no attack: at once at full level
      o.stage = kDecay;
      set_rate(op);
      o.env = 0;
    }
    o.phase = 0;
  }
  o.key |= kind;
}

void Opl2Synth::key_off(int op, std::uint8_t kind) {
  Operator& o = op_[op];
  if (!o.key) return;
  o.key &= std::uint8_t(~kind);
  if (!o.key) {
    o.stage = kRelease;
    set_rate(op);
  }
}

// The stage's rate, 0 to 60: four times the register's, plus the key code (its top
// two bits without KSR).
int Opl2Synth::rate_of(int op) const {
  const Operator& o = op_[op];
  int reg = o.stage == kOff || o.stage == kAttack ? o.ar : o.stage == kDecay ? o.dr : o.rr;
  int key_code = ch_[op / 2].key_code;
  return reg ? std::min(reg * 4 + (o.ksr ? key_code : key_code >> 2), 60) : 0;
}

void Opl2Synth::set_rate(int op) {
  Operator& o = op_[op];
  int rate = rate_of(op);
  int high = rate >> 2, low = rate & 3;
  if (high == 0) {
    o.step_mask = 0;
    o.step_shift = o.step_bits = o.step_base = o.step_gain = 0;
  } else if (high <= 12) {
    o.step_shift = std::uint8_t(12 - high);
    o.step_mask = std::uint16_t((1 << o.step_shift) - 1);
    o.step_bits = kSlowSteps[low];
    o.step_base = o.step_gain = 0;
  } else {
    o.step_shift = 0;
    o.step_mask = 0;
    o.step_bits = kFastSteps[low];
    o.step_base = 1;
    o.step_gain = std::uint8_t(high - 13);
  }
}

void Opl2Synth::set_fixed(int op) {
  Operator& o = op_[op];
  o.fixed = std::uint16_t(o.tl * 4 + (ch_[op / 2].key_scale >> kKeyScaleShift[o.ksl]));
}

void Opl2Synth::set_step(int op) {
  Operator& o = op_[op];
  const Channel& c = ch_[op / 2];
  int fnum = c.fnum;
  if (o.vib) {
    // Up and down by an eighth of fnum's top 3 bits over 8 steps, at half on the odd ones.
    int depth = (fnum >> 7) & 7;
    if (!(vibrato_pos_ & 3)) depth = 0;
    else if (vibrato_pos_ & 1) depth >>= 1;
    depth >>= vibrato_shift_;
    fnum += (vibrato_pos_ & 4) ? -depth : depth;
  }
  std::uint32_t base = (std::uint32_t(fnum) << c.block) >> 1;
  o.step = (base * kMultiple[o.mult]) >> 1;
}

}  // namespace pc

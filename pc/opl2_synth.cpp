#include "pc/opl2_synth.h"

#include <algorithm>

#include "pc/opl2_synth_tables.h"

namespace pc {

namespace {

constexpr std::uint8_t kNoteKey = 1, kDrumKey = 2;  // an operator sounds while either is held
constexpr int kBottom = 0x1FF;                       // the envelope's quietest
// From this envelope attenuation on, no phase of any waveform is heard.
constexpr int kInaudible = Opl2Tables::kSilentHalf / 8;

// The frequency multiplier, doubled: 1/2, 1, 2, ... 10, 10, 12, 12, 15, 15.
constexpr std::uint8_t kMultiple[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Key scaling's attenuation at block 8 for the top 4 bits of fnum, in 4s of 1/256 octave.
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

std::int16_t clip(int v) { return std::int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

Opl2Synth::Opl2Synth() { opl2_tables(); }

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

// The envelope's attenuation this sample, then its step to the next.
int Opl2Synth::envelope(Operator& o, unsigned tick, int tremolo) {
  int out = o.env + o.fixed + (o.am ? tremolo : 0);
  if (o.stage == kOff) return out;
  int step = 0;
  if ((tick & o.step_mask) == 0)
    step = (((o.step_bits >> ((tick >> o.step_shift) & 7)) & 1) + o.step_base) << o.step_gain;
  int env = o.env;
  switch (o.stage) {
    case kAttack:
      if (env == 0) {
        o.stage = kDecay;
        set_rate(int(&o - op_.data()));
        return out;
      }
      env += (~env * step) >> 3;  // the closer to full, the smaller the step
      o.env = std::int16_t(std::max(env, 0));
      return out;
    case kDecay:
      if (env >= o.sustain) {
        o.stage = kSustain;
        set_rate(int(&o - op_.data()));
        return out;
      }
      o.env = std::int16_t(env + step);
      return out;
    case kSustain:
      if (o.hold) return out;
      [[fallthrough]];  // without the hold bit, the sustain is a release
    default:
      if (env >= kBottom) {
        o.stage = kOff;
        o.env = kBottom;
        set_rate(int(&o - op_.data()));
        return out;
      }
      o.env = std::int16_t(env + step);
      return out;
  }
}

// The operator's output at `phase` (its low 10 bits) and the envelope's attenuation.
std::int16_t Opl2Synth::sound(Operator& o, unsigned phase, int attenuation) {
  const Opl2Tables& t = opl2_tables();
  unsigned w = t.wave[o.wave][phase & 0x3FF];
  int negative = -int(w >> 15);
  int v;
  if (attenuation >= kInaudible) {
    v = negative;  // 0, or -1 on the sine's lower half
  } else {
    unsigned level = std::min<unsigned>((w & 0x1FFF) + unsigned(attenuation) * 8, Opl2Tables::kSilentHalf);
    v = t.loudness[level] ^ negative;
  }
  o.before = o.out;
  o.out = std::int16_t(v);
  return o.out;
}

void Opl2Synth::end_of_sample() {
  if (noise_ & 1) noise_ ^= 0x800302;
  noise_ >>= 1;
  if ((tick_ & 63) == 63) tremolo_pos_ = std::uint8_t((tremolo_pos_ + 1) % 210);
  tremolo_ = std::uint8_t((tremolo_pos_ < 105 ? tremolo_pos_ : 210 - tremolo_pos_) >> tremolo_shift_);
  if ((tick_ & 1023) == 1023) {
    vibrato_pos_ = (vibrato_pos_ + 1) & 7;
    for (int op = 0; op < 18; ++op)
      if (op_[op].vib) set_step(op);
  }
  ++tick_;
}

void Opl2Synth::generate(std::int16_t* out, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    int att[18];
    // The hi-hat reads the cymbal's phase before this sample's step.
    const unsigned cymbal_before = (op_[17].phase >> 9) & 0x3FF;
    for (int i = 0; i < 18; ++i) {
      op_[i].phase += op_[i].step;
      att[i] = envelope(op_[i], tick_, tremolo_);
    }
    int mix = 0;
    for (int ch = 0; ch < 6; ++ch) {
      Operator &m = op_[2 * ch], &c = op_[2 * ch + 1];
      const Channel& cc = ch_[ch];
      int fb = cc.feedback ? (m.before + m.out) >> (9 - cc.feedback) : 0;
      int mo = sound(m, (m.phase >> 9) + unsigned(fb), att[2 * ch]);
      int co = sound(c, (c.phase >> 9) + unsigned(cc.additive ? 0 : mo), att[2 * ch + 1]);
      mix += std::int16_t(cc.additive ? mo + co : co);
    }
    // Channels 6-8: the carriers come after the mix and reach it a sample late.
    if (!rhythm_) {
      int mo[3];
      for (int ch = 6; ch < 9; ++ch) {
        Operator &m = op_[2 * ch], &c = op_[2 * ch + 1];
        const Channel& cc = ch_[ch];
        int fb = cc.feedback ? (m.before + m.out) >> (9 - cc.feedback) : 0;
        mo[ch - 6] = sound(m, (m.phase >> 9) + unsigned(fb), att[2 * ch]);
        mix += std::int16_t(cc.additive ? mo[ch - 6] + c.out : c.out);
      }
      for (int ch = 6; ch < 9; ++ch) {
        Operator& c = op_[2 * ch + 1];
        sound(c, (c.phase >> 9) + unsigned(ch_[ch].additive ? 0 : mo[ch - 6]), att[2 * ch + 1]);
      }
    } else {
      Operator &bd_m = op_[12], &bd = op_[13], &hh = op_[14], &sd = op_[15], &tt = op_[16], &tc = op_[17];
      const unsigned noise = noise_ & 1;
      int fb = ch_[6].feedback ? (bd_m.before + bd_m.out) >> (9 - ch_[6].feedback) : 0;
      int bm = sound(bd_m, (bd_m.phase >> 9) + unsigned(fb), att[12]);
      // The hi-hat and the cymbal: a square of bits of the two phases, with noise.
      auto metal = [](unsigned hat, unsigned cymbal) {
        return ((hat & 0x08) | (((hat >> 5) ^ hat) & 0x04) | (((cymbal >> 2) ^ cymbal) & 0x08)) ? 1u : 0u;
      };
      const unsigned hat = (hh.phase >> 9) & 0x3FF;
      unsigned bit = metal(hat, cymbal_before);
      int h = sound(hh, bit << 9 | 0x34u << ((bit ^ noise) << 1), att[14]);
      int tom = sound(tt, tt.phase >> 9, att[16]);
      mix += std::int16_t(2 * bd.out) + std::int16_t(2 * h + 2 * sd.out) + std::int16_t(2 * tom + 2 * tc.out);
      sound(bd, (bd.phase >> 9) + unsigned(ch_[6].additive ? 0 : bm), att[13]);
      sound(sd, (0x100u << ((hat >> 8) & 1)) ^ (noise << 8), att[15]);
      sound(tc, 0x100u | metal(hat, (tc.phase >> 9) & 0x3FF) << 9, att[17]);
    }
    out[k] = clip(mix);
    end_of_sample();
  }
}

}  // namespace pc

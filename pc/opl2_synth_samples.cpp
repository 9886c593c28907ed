// The OPL2's samples, a chunk at a time: between two register writes nothing but the
// LFOs and the envelopes' own stages changes, so each operator's phases and envelope
// are worked out over the whole chunk, then each operator's outputs, channel by
// channel, then the mix. An operator whose envelope is off or below the last audible
// step gives only its sign (its phase still runs and still modulates).
#include <algorithm>

#include "pc/opl2_synth.h"
#include "pc/opl2_synth_tables.h"

namespace pc {

namespace {

constexpr int kBottom = 0x1FF;  // the envelope's quietest
constexpr int kInaudible = Opl2Tables::kInaudible;
constexpr int kSilenced = kInaudible * 8;  // an attenuation that silences any phase

// The output's sign at a waveform entry: -1 on the lower half of a sine, else 0.
inline int sign(std::uint16_t w) { return -int(w >> 15); }

// An operator's outputs y[0, len) at phases ph[k] (plus mod[k]) and attenuations
// att8[k]; or, not heard, only their signs (a sine's: any other waveform not heard
// gives 0).
template <bool kHeard, bool kModulated>
void sound(const Opl2Tables& t, const std::uint16_t* wave, const std::uint16_t* ph, const std::int16_t* mod,
           const std::uint16_t* att8, int len, std::int16_t* y) {
  for (int k = 0; k < len; ++k) {
    unsigned p = ph[k];
    if constexpr (kModulated) p += unsigned(mod[k]);
    if constexpr (kHeard) {
      std::uint16_t w = wave[p & 0x3FF];
      y[k] = std::int16_t(t.loudness[(w & 0x1FFF) + att8[k]] ^ sign(w));
    } else {
      y[k] = std::int16_t(-int((p >> 9) & 1));
    }
  }
}

inline std::int16_t clip(int v) { return std::int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

struct Opl2Synth::Chunk {
  std::uint8_t tremolo[kChunk];  // the tremolo each sample adds (the one the sample before left)
  std::uint8_t noise[kChunk];    // the noise bit each sample reads
  std::uint16_t ph[18][kChunk];  // each operator's phase, 1024 to a turn
  std::uint16_t att8[18][kChunk];
  bool silent[18];
  std::int16_t y[18][kChunk + 2];  // outputs, after the two samples before
  int mix[kChunk];
};

void Opl2Synth::generate(std::int16_t* out, std::size_t n) {
  while (n > 0) {
    // A chunk ends where the vibrato steps: every 1024 samples.
    int len = int(std::min<std::size_t>({n, std::size_t(kChunk), 1024 - (tick_ & 1023)}));
    make_chunk(out, len);
    out += len;
    n -= std::size_t(len);
  }
}

void Opl2Synth::step_lfos(Chunk& c, int len) {
  for (int k = 0; k < len; ++k) {
    c.tremolo[k] = tremolo_;
    c.noise[k] = noise_ & 1;
    if (noise_ & 1) noise_ ^= 0x800302;
    noise_ >>= 1;
    // A triangle of 210 steps, one every 64 samples.
    if (((tick_ + unsigned(k)) & 63) == 63) tremolo_pos_ = std::uint8_t((tremolo_pos_ + 1) % 210);
    tremolo_ = std::uint8_t((tremolo_pos_ < 105 ? tremolo_pos_ : 210 - tremolo_pos_) >> tremolo_shift_);
  }
}

// The operator's envelope attenuation over the chunk, times 8 and taken up to where
// nothing is heard, into att8; true (and att8 left as it is) when it is not heard at
// all. Each sample's attenuation is taken before that sample's step; a stage ends the
// sample after its threshold is reached, with no step in that sample. At the slower
// rates most ticks have no step: the level stays from one step to the next.
bool Opl2Synth::envelope(int op, const Chunk& c, std::uint16_t* att8, int len) {
  Operator& o = op_[op];
  const int am = o.am ? 0xFF : 0;
  const int fixed = o.fixed;
  int heard = 0;
  int env = o.env;
  auto take = [&](int from, int to) {  // samples [from, to) at the present level
    const int level = env + fixed;
    for (int k = from; k < to; ++k) {
      int a = level + (c.tremolo[k] & am);
      heard |= a < kInaudible;
      att8[k] = std::uint16_t(std::min(a, kInaudible) * 8);
    }
  };
  for (int k = 0; k < len;) {
    const Stage was = o.stage;
    const unsigned mask = o.step_mask, shift = o.step_shift, bits = o.step_bits, base = o.step_base,
                   gain = o.step_gain;
    // The stage from sample k on, until `reached` (then true) or the chunk's end.
    auto run = [&](auto reached, auto advance) {
      while (k < len) {
        take(k, k + 1);
        if (reached()) {
          ++k;
          return true;
        }
        unsigned t = tick_ + unsigned(k);
        if ((t & mask) == 0) {
          advance(int((((bits >> ((t >> shift) & 7)) & 1) + base) << gain));
          ++k;
        } else {  // no step, nor any end of the stage, up to the rate's next tick
          int next = std::min(len, k + int(mask + 1 - (t & mask)));
          take(k + 1, next);
          k = next;
        }
      }
      return false;
    };
    auto add = [&env](int step) { env += step; };
    switch (o.stage) {
      case kOff:  // at the bottom
        if (!heard) return true;
        std::fill(att8 + k, att8 + len, kSilenced);
        return false;
      case kAttack:
        // the closer to full, the smaller the step
        if (run([&env] { return env == 0; }, [&env](int step) { env = std::max(env + ((~env * step) >> 3), 0); }))
          o.stage = kDecay;
        break;
      case kDecay:
        if (run([&env, &o] { return env >= o.sustain; }, add)) o.stage = kSustain;
        break;
      case kSustain:
        if (o.hold) {  // a level that stays, but for the tremolo
          if (env + fixed >= kInaudible && !heard) return true;
          take(k, len);
          return false;
        }
        [[fallthrough]];  // without the hold bit, the sustain is a release
      case kRelease:
        // reached in the sample before: it may have gone past
        if (run([&env] { return env >= kBottom; }, add)) {
          o.stage = kOff;
          env = kBottom;
        }
        break;
    }
    o.env = std::int16_t(env);
    if (o.stage != was) set_rate(op);
  }
  return !heard;
}

// The operator's outputs over the chunk into c.y[op], from its phases, plus `mod` if
// given (an operator with feedback is made by render_feedback).
void Opl2Synth::render(int op, Chunk& c, const std::int16_t* mod, int len) {
  const Operator& o = op_[op];
  std::int16_t* y = c.y[op] + 2;
  const std::uint16_t *wave = tables_->wave[o.wave], *ph = c.ph[op], *att8 = c.att8[op];
  if (!c.silent[op]) {
    if (mod) sound<true, true>(*tables_, wave, ph, mod, att8, len, y);
    else sound<true, false>(*tables_, wave, ph, mod, att8, len, y);
  } else if (o.wave != 0) {  // no waveform but the sine has a sign below 0
    std::fill(y, y + len, 0);
  } else {
    if (mod) sound<false, true>(*tables_, wave, ph, mod, att8, len, y);
    else sound<false, false>(*tables_, wave, ph, mod, att8, len, y);
  }
}

// Modulators with feedback: each output needs the two before it, so one such
// operator alone waits on its table look-ups every sample; all of them a sample at a
// time, in turn, keep the look-ups of the others going meanwhile.
void Opl2Synth::render_feedback(Chunk& c, const int* ops, int count, int len) {
  struct Lane {
    const std::uint16_t *wave, *ph, *att8;
    std::int16_t* y;
    int shift;
  } lanes[9];
  static constexpr auto silenced = [] {
    std::array<std::uint16_t, kChunk> a{};
    a.fill(kSilenced);
    return a;
  }();
  for (int i = 0; i < count; ++i) {
    int op = ops[i];
    lanes[i] = {tables_->wave[op_[op].wave], c.ph[op], c.silent[op] ? silenced.data() : c.att8[op], c.y[op] + 2,
                9 - ch_[op / 2].feedback};
  }
  const std::int16_t* loudness = tables_->loudness;
  for (int k = 0; k < len; ++k)
    for (int i = 0; i < count; ++i) {
      const Lane& l = lanes[i];
      unsigned p = l.ph[k] + unsigned((l.y[k - 2] + l.y[k - 1]) >> l.shift);
      std::uint16_t w = l.wave[p & 0x3FF];
      l.y[k] = std::int16_t(loudness[(w & 0x1FFF) + l.att8[k]] ^ sign(w));
    }
}

void Opl2Synth::make_chunk(std::int16_t* out, int len) {
  Chunk c;
  step_lfos(c, len);
  const std::uint16_t cymbal_before = std::uint16_t(op_[17].phase >> 9);
  for (int op = 0; op < 18; ++op) {
    Operator& o = op_[op];
    const std::uint32_t p = o.phase, step = o.step;
    for (int k = 0; k < len; ++k) c.ph[op][k] = std::uint16_t((p + std::uint32_t(k + 1) * step) >> 9);
    o.phase = p + std::uint32_t(len) * step;
    c.silent[op] = envelope(op, c, c.att8[op], len);
    c.y[op][0] = o.before;
    c.y[op][1] = o.out;
  }
  if (rhythm_) drum_phases(c, len, cymbal_before);
  // The modulators: with feedback together, the others one by one.
  const int voices = rhythm_ ? 7 : 9;  // in rhythm mode only the bass drum's is one
  int feedback[9], count = 0;
  for (int ch = 0; ch < voices; ++ch) {
    if (ch_[ch].feedback == 0 || (c.silent[2 * ch] && op_[2 * ch].wave != 0)) render(2 * ch, c, nullptr, len);
    else feedback[count++] = 2 * ch;
  }
  render_feedback(c, feedback, count, len);
  std::fill(c.mix, c.mix + len, 0);
  for (int ch = 0; ch < (rhythm_ ? 6 : 9); ++ch) {
    const Channel& cc = ch_[ch];
    const std::int16_t* m = c.y[2 * ch] + 2;
    render(2 * ch + 1, c, cc.additive ? nullptr : m, len);
    // Channels 6-8 are summed before their carriers are made: those come a sample late.
    const std::int16_t* car = c.y[2 * ch + 1] + (ch < 6 ? 2 : 1);
    if (cc.additive)
      for (int k = 0; k < len; ++k) c.mix[k] += std::int16_t(m[k] + car[k]);
    else
      for (int k = 0; k < len; ++k) c.mix[k] += car[k];
  }
  if (rhythm_) mix_drums(c, len);
  for (int k = 0; k < len; ++k) out[k] = clip(c.mix[k]);
  for (int op = 0; op < 18; ++op) {
    op_[op].before = c.y[op][len];
    op_[op].out = c.y[op][len + 1];
  }
  tick_ += unsigned(len);
  if ((tick_ & 1023) == 0) {
    vibrato_pos_ = (vibrato_pos_ + 1) & 7;
    for (int op = 0; op < 18; ++op)
      if (op_[op].vib) set_step(op);
  }
}

// Channels 6-8 as drums: the bass drum a two-operator voice, the tom and the others
// single operators, the hi-hat, snare and cymbal at phases made of bits of the hi-hat's
// and the cymbal's phases and of the noise.
void Opl2Synth::drum_phases(Chunk& c, int len, std::uint16_t cymbal_before) {
  auto metal = [](unsigned hat, unsigned cymbal) {
    return ((hat & 0x08) | (((hat >> 5) ^ hat) & 0x04) | (((cymbal >> 2) ^ cymbal) & 0x08)) ? 1u : 0u;
  };
  std::uint16_t *hh = c.ph[14], *sd = c.ph[15], *tc = c.ph[17];
  unsigned before = cymbal_before & 0x3FF;  // the hi-hat reads the cymbal's phase before its step
  for (int k = 0; k < len; ++k) {
    unsigned hat = hh[k] & 0x3FF, cymbal = tc[k] & 0x3FF, noise = c.noise[k];
    unsigned bit = metal(hat, before);
    before = cymbal;
    hh[k] = std::uint16_t(bit << 9 | 0x34u << ((bit ^ noise) << 1));
    sd[k] = std::uint16_t((0x100u << ((hat >> 8) & 1)) ^ (noise << 8));
    tc[k] = std::uint16_t(0x100u | metal(hat, cymbal) << 9);
  }
}

// Each drum counts twice in the mix; the bass drum, snare and cymbal come a sample late.
void Opl2Synth::mix_drums(Chunk& c, int len) {
  render(13, c, ch_[6].additive ? nullptr : c.y[12] + 2, len);
  for (int op = 14; op < 18; ++op) render(op, c, nullptr, len);
  const std::int16_t *bd = c.y[13] + 1, *h = c.y[14] + 2, *s = c.y[15] + 1, *t = c.y[16] + 2, *cy = c.y[17] + 1;
  for (int k = 0; k < len; ++k)
    c.mix[k] += std::int16_t(2 * bd[k]) + std::int16_t(2 * h[k] + 2 * s[k]) + std::int16_t(2 * t[k] + 2 * cy[k]);
}

}  // namespace pc

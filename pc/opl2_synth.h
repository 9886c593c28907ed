// The OPL2's synthesis: 9 channels of two operators each, rhythm mode, four waveforms,
// the tremolo and vibrato LFOs and the noise generator, one output, one 16-bit sample
// per 72 cycles of the chip's clock. It knows the sound registers (01h's waveform
// enable bit, 08h, 20h-F5h); the timers and the status port are the port device's
// (pc/opl2.h).
//
// The state is flat: 18 operators in one bank, operator 2c the modulator of channel c
// and 2c+1 its carrier. What a sample needs of the registers (each operator's phase
// step, its envelope's step pattern and its fixed attenuation) is worked out when a
// register write or a vibrato step changes it, not each sample.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

struct Opl2Tables;

class Opl2Synth {
 public:
  Opl2Synth();  // as at power-on: every operator silent, every register 0

  void write(std::uint8_t reg, std::uint8_t value);
  // The next n samples.
  void generate(std::int16_t* out, std::size_t n);

 private:
  enum Stage : std::uint8_t { kOff, kAttack, kDecay, kSustain, kRelease };
  struct Operator {
    std::uint32_t phase = 0;  // 10.9 bits: the wave's position, 1024 to a turn
    std::uint32_t step = 0;   // what the phase gains a sample
    std::int16_t out = 0, before = 0;  // this sample's output and the one before
    std::int16_t env = 0x1FF;          // the envelope's attenuation, 0 (loud) to 511
    std::uint16_t fixed = 0;           // total level and key scaling, same units
    std::uint16_t sustain = 0;         // where the decay ends
    Stage stage = kOff;
    std::uint8_t key = 0;  // kNoteKey and kDrumKey, as keyed
    // Register fields.
    bool am = false, vib = false, hold = false, ksr = false;
    std::uint8_t mult = 0, ksl = 0, tl = 0, ar = 0, dr = 0, rr = 0;
    std::uint8_t wave_select = 0;  // as written
    std::uint8_t wave = 0;         // as played: a sine unless waveforms are enabled
    // The envelope step of the stage's rate, worked out by set_rate: a step is taken
    // on ticks whose low bits under step_mask are clear; its size is bit
    // (tick >> step_shift) & 7 of step_bits, plus step_base, times 2^step_gain.
    std::uint16_t step_mask = 0;
    std::uint8_t step_shift = 0, step_bits = 0, step_base = 0, step_gain = 0;
  };
  struct Channel {
    std::uint16_t fnum = 0;
    std::uint8_t block = 0;
    std::uint8_t feedback = 0;
    bool additive = false;     // connection bit: both operators heard, unmodulated carrier
    std::uint8_t key_code = 0;  // block and the top (or note-select) bit of fnum
    std::uint8_t key_scale = 0;  // the key scaling attenuation at full depth
  };

  void write_operator(int op, std::uint8_t group, std::uint8_t value);
  void write_frequency(int ch);
  void write_rhythm(std::uint8_t value);
  void key_on(int op, std::uint8_t kind);
  void key_off(int op, std::uint8_t kind);
  int rate_of(int op) const;
  void set_rate(int op);
  void set_fixed(int op);
  void set_step(int op);

  // Samples are made a chunk at a time (pc/opl2_synth_samples.cpp): each operator's
  // phases and envelope over the chunk, then the channels' outputs, then the mix.
  static constexpr int kChunk = 64;
  struct Chunk;
  void make_chunk(std::int16_t* out, int len);
  void step_lfos(Chunk& c, int len);
  bool envelope(int op, const Chunk& c, std::uint16_t* att8, int len);
  void render(int op, Chunk& c, const std::int16_t* mod, int len);
  void render_feedback(Chunk& c, const int* ops, int count, int len);
  void drum_phases(Chunk& c, int len, std::uint16_t cymbal_before);
  void mix_drums(Chunk& c, int len);

  const Opl2Tables* tables_;
  std::array<Operator, 18> op_;
  std::array<Channel, 9> ch_;
  bool waveforms_ = false;  // register 01h, bit 5
  bool rhythm_ = false;
  bool note_select_ = false;
  std::uint32_t tick_ = 0;       // samples since power-on
  std::uint32_t noise_ = 0x306600;  // 23-bit shift register
  std::uint8_t tremolo_pos_ = 0, tremolo_shift_ = 4, tremolo_ = 0;
  std::uint8_t vibrato_pos_ = 0, vibrato_shift_ = 1;
};

}  // namespace pc

// A machine with the sound devices attached, recording every sample the mixer hands on;
// the MPU-401 feeds the General MIDI synth, as in a run of the front end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/midi/midi_devices.h"
#include "pc/audio.h"
#include "pc/machine.h"

struct SoundRig {
  static pc::Config with_synth(pc::Config cfg) {
    if (!cfg.midi_out)
      cfg.midi_out = [rate = cfg.sample_rate] { return host::open_midi_synth(host::kDefaultSoundFont, rate); };
    return cfg;
  }
  explicit SoundRig(pc::Config cfg = {}) : m(with_synth(std::move(cfg))), audio(pc::install_sound(m)) {
    audio.on_samples = [this](const std::int16_t* lr, std::size_t frames) {
      samples.insert(samples.end(), lr, lr + 2 * frames);
    };
  }

  // An OPL2 register write whose data byte reaches the chip at `t`.
  void opl_at(pc::Time t, std::uint8_t reg, std::uint8_t value) {
    m.wait_until(t - 2 * m.port_cost);
    m.out(0x388, reg);
    m.out(0x389, value);
  }
  void opl(std::uint8_t reg, std::uint8_t value) { opl_at(m.now() + 2 * m.port_cost, reg, value); }

  // Puts the MPU-401 in UART mode, as a MIDI player does.
  void midi_start() {
    m.out(0x331, 0xFF);
    m.in(0x330);
    m.out(0x331, 0x3F);
    m.in(0x330);
  }
  // Sends MIDI bytes, each when the MPU-401 is ready for it; returns when the last
  // one has come off the cable.
  pc::Time midi(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
      while (m.in(0x331) & 0x40) {
      }
      m.out(0x330, b);
    }
    return m.now() + 320 * pc::kMicrosecond;
  }

  // Lets virtual time run to `t` and on by the mixer's lookahead, and renders
  // everything before `t`.
  void run_until(pc::Time t) {
    m.wait_until(t + pc::Audio::kLookahead);
    audio.render_until(m.now());
  }

  // The first frame from `from` on where the left or right sample is not zero; or the
  // number of frames when there is none.
  std::size_t first_sound(std::size_t from = 0) const {
    for (std::size_t f = from; f < frames(); ++f)
      if (samples[2 * f] || samples[2 * f + 1]) return f;
    return frames();
  }
  std::size_t frames() const { return samples.size() / 2; }

  pc::Machine m;
  pc::Audio& audio;
  std::vector<std::int16_t> samples;
};

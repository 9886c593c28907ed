// The General MIDI synthesizer: FluidSynth on the machine's thread, rendered by the
// mixer (no audio driver, one core), so that a run renders the same samples each time.
// The synthesizer module (host/midi/midi_devices.h).
#include <fluidsynth.h>
#include <glib.h>
#include <omp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/midi/midi_devices.h"
#include "host/midi/soundfont_file.h"

namespace host {

namespace {

void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

class SynthOut : public pc::MidiOut {
 public:
  SynthOut(const std::string& soundfont, unsigned sample_rate) {
    // The synth's notices (a drum kit substituted, ...) would mix into the program's output.
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    // FluidSynth loads a SoundFont's samples in OpenMP tasks; a team of threads would
    // then spin on every core for a while after the load. One thread loads them alike.
    omp_set_num_threads(1);
    settings_ = new_fluid_settings();
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setnum(settings_, "synth.sample-rate", sample_rate);
    synth_ = new_fluid_synth(settings_);
    std::string fault = soundfont_fault(soundfont);
    if (fault.empty()) {
      // a file that only looks like one: FluidSynth's error lines, and those of the DLS
      // reader it tries next (through GLib), would come on top of ours
      fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
      GLogFunc glib_log = g_log_set_default_handler(quiet, nullptr);
      if (fluid_synth_sfload(synth_, soundfont.c_str(), 1) == FLUID_FAILED) fault = "FluidSynth cannot load it";
      g_log_set_default_handler(glib_log, nullptr);
      fluid_set_log_function(FLUID_ERR, fluid_default_log_function, nullptr);
    }
    if (!fault.empty())
      std::fprintf(stderr, "%s: MPU-401: SoundFont %s: %s; General MIDI stays silent\n", program_invocation_short_name,
                   soundfont.c_str(), fault.c_str());
  }
  ~SynthOut() override {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }

  void render(float* lr, std::size_t frames, float gain) override {
    if (left_.size() < frames) {  // grows once to the mixer's block
      left_.resize(frames);
      right_.resize(frames);
    }
    fluid_synth_write_float(synth_, int(frames), left_.data(), 0, 1, right_.data(), 0, 1);
    for (std::size_t i = 0; i < frames; ++i) {
      lr[2 * i] += gain * left_[i];
      lr[2 * i + 1] += gain * right_[i];
    }
  }

 protected:
  void message(const std::uint8_t* b, std::size_t n) override {
    int ch = b[0] & 0x0F;
    switch (b[0] & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, ch, b[1]); break;
      case 0x90: fluid_synth_noteon(synth_, ch, b[1], b[2]); break;
      case 0xA0: fluid_synth_key_pressure(synth_, ch, b[1], b[2]); break;
      case 0xB0: fluid_synth_cc(synth_, ch, b[1], b[2]); break;
      case 0xC0: fluid_synth_program_change(synth_, ch, b[1]); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, ch, b[1]); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, ch, b[1] | b[2] << 7); break;
      default:
        if (b[0] == 0xF0 && n >= 2)
          fluid_synth_sysex(synth_, reinterpret_cast<const char*>(b + 1), int(n - 2), nullptr, nullptr, nullptr, 0);
        else if (b[0] == 0xFF)
          fluid_synth_system_reset(synth_);
        break;
    }
  }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  std::vector<float> left_, right_;
};

}  // namespace

}  // namespace host

pc::MidiOut* dosintros_midi_synth(const char* soundfont, unsigned sample_rate) {
  return new host::SynthOut(soundfont, sample_rate);
}

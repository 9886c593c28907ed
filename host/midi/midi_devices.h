// What the host plugs into the MPU-401's MIDI OUT: FluidSynth, or a MIDI port of the
// host through the ALSA sequencer.
#pragma once
#include <memory>
#include <string>

#include "pc/midi_out.h"

namespace host {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// FluidSynth with the SoundFont at `soundfont`, rendering at `sample_rate`: the
// synthesizer module's (host/midi/midi_out_synth.cpp, with FluidSynth's libraries), loaded
// with the first synthesizer of the process. Throws ModuleError (host/core/module.h) when
// the module cannot be loaded.
std::unique_ptr<pc::MidiOut> open_midi_synth(const std::string& soundfont, unsigned sample_rate);
// Why MIDI cannot go to ALSA sequencer port `port` ("" when it can).
std::string midi_port_fault(const std::string& port);
// An ALSA sequencer port, "client:port" or a port name; throws std::runtime_error.
std::unique_ptr<pc::MidiOut> open_midi_port(const std::string& port);

}  // namespace host

// The synthesizer module's one entry point.
extern "C" pc::MidiOut* dosintros_midi_synth(const char* soundfont, unsigned sample_rate);

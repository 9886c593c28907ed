/*
 * Loads the synthesizer module on first use and gives the caller ownership of the object its entry
 * point returns.
 */
#include "host/midi/midi_devices.h"
#include "host/core/module.h"

namespace host {

std::unique_ptr<pc::MidiOut> open_midi_synth(const std::string& soundfont, unsigned sample_rate) {
  // If module_entry throws, the static stays uninitialised and the next call tries again.
  static const auto entry = reinterpret_cast<decltype(&dosintros_midi_synth)>(
      module_entry(SYNTH_MODULE, "dosintros_midi_synth", "the synthesizer module"));
  return std::unique_ptr<pc::MidiOut>(entry(soundfont.c_str(), sample_rate));
}

}  // namespace host

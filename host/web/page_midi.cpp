// What the page plugs into the MPU-401's MIDI OUT: the page's General MIDI synthesizer
// (FluidSynth built for the web, with the SoundFont the Linux build plays), rendered by
// the mixer on the machine's thread as the Linux build's is. A page has no MIDI port.
#include <stdexcept>
#include <vector>

#include "host/midi/midi_devices.h"
#include "host/web/page.h"

namespace host {

namespace {

class PageSynth : public pc::MidiOut {
 public:
  explicit PageSynth(unsigned sample_rate) : ready_(page_synth_ready(sample_rate) != 0) {}

  void render(float* lr, std::size_t frames, float gain) override {
    if (!ready_) return;  // the page said why in its line
    if (left_.size() < frames) {
      left_.resize(frames);
      right_.resize(frames);
    }
    page_synth_render(left_.data(), right_.data(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
      lr[2 * i] += gain * left_[i];
      lr[2 * i + 1] += gain * right_[i];
    }
  }

 protected:
  void message(const std::uint8_t* bytes, std::size_t n) override {
    if (ready_) page_synth_message(bytes, n);
  }

 private:
  bool ready_;
  std::vector<float> left_, right_;
};

}  // namespace

std::unique_ptr<pc::MidiOut> open_midi_synth(const std::string& /*soundfont: the page's own*/, unsigned sample_rate) {
  return std::make_unique<PageSynth>(sample_rate);
}

std::string midi_port_fault(const std::string& /*port*/) { return "a page has no MIDI ports"; }

std::unique_ptr<pc::MidiOut> open_midi_port(const std::string& port) {
  throw std::runtime_error("MIDI port " + port + ": " + midi_port_fault(port));
}

}  // namespace host

// What the MPU-401's MIDI OUT is plugged into: a General MIDI synthesizer that renders
// samples for the mixer, or a MIDI port of the host. Both receive the byte stream and
// act on each message when its last byte has arrived (running status, SysEx and
// real-time bytes as a MIDI IN sees them).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc {

struct Config;

class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // One byte off the cable.
  void receive(std::uint8_t byte);
  // Adds `frames` stereo samples (interleaved), times `gain`, to `lr`; a host port adds none.
  virtual void render(float* lr, std::size_t frames, float gain) = 0;

 protected:
  // A complete message: status byte and data bytes; a SysEx from F0 to F7.
  virtual void message(const std::uint8_t* bytes, std::size_t n) = 0;

 private:
  std::vector<std::uint8_t> pending_;  // the message being received
  std::uint8_t running_ = 0;           // the status byte data bytes continue
  std::size_t expected_ = 0;           // its length, status included
};

// How many bytes a message with this status byte has, status included (0: until F7).
std::size_t midi_message_length(std::uint8_t status);

// FluidSynth with the SoundFont at `soundfont`, rendering at `sample_rate`.
std::unique_ptr<MidiOut> open_midi_synth(const std::string& soundfont, unsigned sample_rate);
// An ALSA sequencer port, "client:port" or a port name; throws std::runtime_error.
std::unique_ptr<MidiOut> open_midi_port(const std::string& port);
// The port the machine is configured with, or else the synth with its SoundFont.
std::unique_ptr<MidiOut> open_midi_out(const Config& cfg);

}  // namespace pc

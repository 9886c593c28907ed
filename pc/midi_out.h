// What the MPU-401's MIDI OUT hands its bytes to: the host plugs in a General MIDI
// synthesizer that renders samples for the mixer, or a MIDI port of the host. Each
// receives the byte stream and acts on each message when its last byte has arrived
// (running status, SysEx and real-time bytes as a MIDI IN sees them).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pc {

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

// What the MIDI OUT is plugged into, made when the first byte goes out (the host's
// synthesizer or port: host/midi/midi_devices.h). With none the bytes go nowhere.
using MidiOutPlug = std::function<std::unique_ptr<MidiOut>()>;

}  // namespace pc

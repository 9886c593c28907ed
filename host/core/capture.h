// Something a run writes as it goes: screenshots, the frame folder, the sound file, a
// video. The session hands each capture the frames it wants and the sound, and at
// every end of the run (the program's exit, --until, a signal, a write error, a
// machine fault) calls finish() exactly once, so that no capture is left half written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "pc/vga.h"

namespace host {

// A capture could not write its file; what() names the file and why. It ends the run;
// the other captures are still finished.
struct CaptureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Capture {
 public:
  virtual ~Capture() = default;

  // Whether displayed frame `n` must be rendered for frame().
  virtual bool wants(std::uint64_t /*n*/) const { return false; }
  virtual void frame(const pc::Frame& /*f*/) {}
  // Whether sound() wants the sound output; while no capture (and no device) does,
  // none is computed.
  virtual bool wants_sound() const { return false; }
  // `frames` interleaved left / right samples at the machine's sample rate.
  virtual void sound(const std::int16_t* /*lr*/, std::size_t /*frames*/) {}
  // The run has ended; `last` is the screen as it is then. Writes what is left and
  // closes the files. Called after a CaptureError of this capture too, to close it.
  virtual void finish(const pc::Frame& last) = 0;
};

}  // namespace host

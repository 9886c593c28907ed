// The mixer: turns the sound devices' stamped writes into 48 kHz stereo. Every 5 ms of
// virtual time it renders the frames up to a little before now (the FM card's
// converter needs the chip's samples a little past each frame it makes), and at flush
// the rest, applying each register write or MIDI message at the sample it belongs to,
// so the sound depends only on virtual time and a run is the same, byte for byte,
// each time. The OPL2 is mono: its output goes to both sides alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/host_contract.h"
#include "pc/opl_output.h"
#include "pc/output_capacitor.h"
#include "pc/ports.h"
#include "pc/types.h"

namespace pc {

class Machine;
class Opl2;
class Mpu401;

class Audio : public Device {
 public:
  static constexpr Time kBlockTime = 5 * kMillisecond;
  // How far behind the machine's clock the frames are rendered while it runs: more
  // than the converter holds back (about 4.8 ms), so that it never falls short.
  static constexpr Time kLookahead = 8 * kMillisecond;

  Audio(const Machine& m, Opl2& opl, Mpu401& mpu);

  // Receives each rendered block, interleaved left / right. While it is empty the
  // devices still take their writes in time, but no samples are computed.
  SamplesHook on_samples;  // pc/host_contract.h

  // Renders every frame that lies kLookahead or more before `now`.
  void render_until(Time now);
  std::uint64_t frames_done() const { return done_; }
  // The time of frame n, and the first frame at or after `t`.
  Time frame_time(std::uint64_t n) const;
  std::uint64_t frame_at(Time t) const;

  // Renders up to the machine's present, the chip running on past it with no more
  // writes: the host calls it at the end of a run.
  void flush();
  // Frames the FM converter had not made when they were mixed (none, when all is well).
  std::uint64_t short_frames() const { return opl_out_.short_frames(); }

 private:
  void render_to(std::uint64_t end);
  void render_block(std::size_t frames);

  const Machine& machine_;
  unsigned rate_;
  Opl2& opl_;
  Mpu401& mpu_;
  std::uint64_t done_ = 0;
  OplOutput opl_out_;
  OutputCapacitor synth_out_[2];  // the General MIDI synth's output stage, each side
  std::vector<float> chip_;
  std::vector<float> synth_;      // the synth's block, before its output stage
  std::vector<float> mix_;
  std::vector<std::int16_t> out_;
};

// Attaches the OPL2 (0x388-0x389), the MPU-401 (0x330-0x331) and the mixer with its
// timer; sets m.opl, m.mpu and m.audio.
Audio& install_sound(Machine& m);

}  // namespace pc

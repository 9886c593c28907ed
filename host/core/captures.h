// The captures the options ask for: screenshots at chosen moments and at exit, every
// displayed frame as a PNG, the sound as a WAV file. Each is a Capture (host/core/capture.h);
// make_captures() is the one place that turns options into captures.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/core/capture.h"
#include "host/core/options.h"
#include "pc/vga.h"

namespace host {

// `file`'s ending says the form: .png the picture, .txt the text rows, .bin the raw
// picture memory. Throws std::runtime_error when it cannot be written.
void write_screenshot(const pc::Frame& f, const std::string& file);

// Throws OptionError when a capture cannot be made (nothing has run yet): a file that
// cannot be created, a folder that is missing, a frame folder another run writes.
std::vector<std::unique_ptr<Capture>> make_captures(const Options& o, unsigned sample_rate);

// --screenshot: at a moment (the last frame displayed by then) or at exit.
class Screenshots : public Capture {
 public:
  explicit Screenshots(const std::vector<Screenshot>& shots);
  bool wants(std::uint64_t n) const override;
  void frame(const pc::Frame& f) override;
  // The exit screenshots; the others whose frame never came are reported on stderr.
  void finish(const pc::Frame& last) override;

 private:
  std::vector<std::pair<std::uint64_t, std::string>> shots_;  // by frame number
  std::size_t next_ = 0;
  std::vector<std::string> exit_shots_;
};

// The file a run writing a frame folder holds locked, while it writes there.
constexpr char kFrameLock[] = ".lock";

// --frames: every displayed frame as DIR/000001.png, ...; a folder another run is
// writing is refused (OptionError).
class FrameFolder : public Capture {
 public:
  explicit FrameFolder(const std::string& dir);
  ~FrameFolder() override;
  FrameFolder(const FrameFolder&) = delete;
  FrameFolder& operator=(const FrameFolder&) = delete;
  bool wants(std::uint64_t) const override { return true; }
  void frame(const pc::Frame& f) override;
  void finish(const pc::Frame&) override;  // lets the folder go

 private:
  std::string dir_;
  int lock_ = -1;
};

}  // namespace host

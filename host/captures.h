// What a run leaves behind as files: screenshots at chosen moments, every displayed
// frame, all of it written as the frames are displayed.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/options.h"
#include "pc/vga.h"

namespace host {

// `file`'s ending says the form: .png the picture, .txt the text rows, .bin the raw
// picture memory. Throws std::runtime_error when it cannot be written.
void write_screenshot(const pc::Frame& f, const std::string& file);

class Captures {
 public:
  explicit Captures(const Options& o);

  // Whether displayed frame `n` is wanted by a screenshot or the frame folder.
  bool wants(std::uint64_t n) const;
  void frame(const pc::Frame& f);
  // The screenshots taken when the run ends, from the screen as it is then; the
  // others whose frame never came are reported on stderr.
  void finish(const pc::Frame& last);

 private:
  std::vector<std::pair<std::uint64_t, std::string>> shots_;  // by frame number
  std::size_t next_ = 0;
  std::vector<std::string> exit_shots_;
  std::string frames_dir_;
};

}  // namespace host

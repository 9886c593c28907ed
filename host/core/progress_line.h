// A line on a terminal's stderr that a long capture updates in place: emulated time,
// frames, file size. Silent when stderr is not a terminal.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace host {

class ProgressLine {
 public:
  explicit ProgressLine(std::string file);
  // At most a few times a second, unless `last`; the last ends the line.
  void update(double seconds, std::uint64_t frames, std::uint64_t bytes, bool last = false);
  // Ends a line that was shown, so that a message can follow.
  void end();

 private:
  std::string file_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace host

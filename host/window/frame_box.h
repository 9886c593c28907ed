// The newest frame the machine displayed, waiting for the window's thread, which sleeps
// on the box's file descriptor and the X server's at once: a frame wakes it without a
// round trip through the server, and no time passes polling for keys.
#pragma once
#include <chrono>
#include <mutex>
#include <optional>

#include "pc/vga.h"

namespace host {

class FrameBox {
 public:
  using Clock = std::chrono::steady_clock;

  FrameBox();
  ~FrameBox();
  FrameBox(const FrameBox&) = delete;
  FrameBox& operator=(const FrameBox&) = delete;

  // Takes `f`, leaving in its place the frame not taken yet, else the one given back.
  void put(pc::Frame& f);
  // A frame the window is done with, for its buffers.
  void give_back(pc::Frame&& f);
  // The machine's run is over.
  void close();
  int fd() const { return fd_; }
  // The frame waiting, if one is, and when it was put; `closed` tells whether the run
  // is over.
  std::optional<pc::Frame> take(Clock::time_point& made, bool& closed);

 private:
  void signal();
  int fd_;
  std::mutex mutex_;
  std::optional<pc::Frame> frame_;
  pc::Frame spare_;
  Clock::time_point made_;
  bool closed_ = false;
};

}  // namespace host

/*
 * Passes the newest frame between threads under a mutex, with an eventfd that wakes the taker.
 * Frames are swapped or moved, so their buffers can be reused.
 */
#include "host/window/frame_box.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace host {

FrameBox::FrameBox() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("window: no eventfd");
}

FrameBox::~FrameBox() { ::close(fd_); }

void FrameBox::put(pc::Frame& f) {
  std::lock_guard lock(mutex_);
  // A frame not taken yet stays put and goes out through the swap, replaced by the newer one.
  if (!frame_) frame_ = std::move(spare_);
  std::swap(*frame_, f);
  made_ = Clock::now();
  signal();
}

void FrameBox::give_back(pc::Frame&& f) {
  std::lock_guard lock(mutex_);
  spare_ = std::move(f);
}

void FrameBox::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  signal();
}

std::optional<pc::Frame> FrameBox::take(Clock::time_point& made, bool& closed) {
  std::lock_guard lock(mutex_);
  std::uint64_t count;
  // The first read zeroes the counter; the next fails, as the descriptor does not block, and ends
  // the loop.
  while (read(fd_, &count, sizeof count) > 0) {
  }
  std::optional<pc::Frame> f;
  f.swap(frame_);
  made = made_;
  closed = closed_;
  return f;
}

void FrameBox::signal() {
  std::uint64_t one = 1;
  while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace host

// What passes between the window's thread (events, picture) and the machine's thread:
// PC keys, the close button and the pause key one way; the machine sleeps on it and
// wakes when something comes.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pc/host_contract.h"

namespace host {

using HostKey = pc::KeyChange;

class HostLink {
 public:
  using Clock = std::chrono::steady_clock;

  // The window's side.
  void key(HostKey k);
  void close();
  void set_paused(bool on);
  // Alt+V: the machine starts or stops a video at its next frame.
  void request_recording();
  // Whether a video is being recorded, as the machine last said.
  bool video_recording() const;

  // The machine's side. Sleeps until `deadline` or until something comes.
  void wait_until(Clock::time_point deadline);
  std::vector<HostKey> take_keys();
  bool has_keys() const;
  bool closed() const;
  bool paused() const;
  // Whether a recording was asked for since the last look.
  bool take_recording_request();
  void set_video_recording(bool on);
  // Puts back the releases among `keys`, for when the machine goes on.
  void keep_releases(const std::vector<HostKey>& keys);

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<HostKey> keys_;
  bool closed_ = false, paused_ = false, news_ = false, record_ = false, video_ = false;
};

}  // namespace host

/*
 * Keeps keys and flags under one mutex. Events that should wake the sleeper also set news_, which
 * wait_until() uses up, while the keys and flags themselves stay until read or changed.
 */
#include "host/window/host_link.h"

namespace host {

void HostLink::key(HostKey k) {
  std::lock_guard lock(mutex_);
  keys_.push_back(k);
  news_ = true;
  wake_.notify_all();
}

void HostLink::close() {
  std::lock_guard lock(mutex_);
  closed_ = news_ = true;
  wake_.notify_all();
}

void HostLink::set_paused(bool on) {
  std::lock_guard lock(mutex_);
  paused_ = on;
  news_ = true;
  wake_.notify_all();
}

void HostLink::request_recording() {
  std::lock_guard lock(mutex_);
  record_ = news_ = true;
  wake_.notify_all();
}

bool HostLink::video_recording() const {
  std::lock_guard lock(mutex_);
  return video_;
}

void HostLink::set_video_recording(bool on) {
  std::lock_guard lock(mutex_);
  video_ = on;
}

// Presses are dropped: of a key's press and release only the release is queued again. It does not
// set news_, so it wakes nobody.
void HostLink::keep_releases(const std::vector<HostKey>& keys) {
  std::lock_guard lock(mutex_);
  for (const HostKey& k : keys)
    if (!k.down) keys_.push_back(k);
}

bool HostLink::take_recording_request() {
  std::lock_guard lock(mutex_);
  // Several requests before one look count as one.
  bool r = record_;
  record_ = false;
  return r;
}

void HostLink::wait_until(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // News that came before the wait ends it at once, so no wake-up is lost between two waits.
  wake_.wait_until(lock, deadline, [&] { return news_; });
  news_ = false;
}

std::vector<HostKey> HostLink::take_keys() {
  std::lock_guard lock(mutex_);
  std::vector<HostKey> k;
  k.swap(keys_);
  return k;
}

bool HostLink::has_keys() const {
  std::lock_guard lock(mutex_);
  return !keys_.empty();
}

bool HostLink::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool HostLink::paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

}  // namespace host

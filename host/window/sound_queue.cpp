/*
 * Holds interleaved stereo frames in a fixed ring: head_ is the oldest frame, and the write
 * position follows from head_ + size_. push makes room by dropping the oldest frames; pull copies
 * from head_ and fills the rest of the buffer with zeros. Both work under mutex_, so neither sees
 * the other's half-done move.
 */
#include "host/window/sound_queue.h"

#include <algorithm>
#include <cstring>

namespace host {

SoundQueue::SoundQueue(std::size_t capacity_frames) : ring_(capacity_frames * 2), capacity_(capacity_frames) {}

// The caller holds mutex_, which must not be locked twice.
void SoundQueue::drop_oldest(std::size_t frames) {
  frames = std::min(frames, size_);
  head_ = (head_ + frames) % capacity_;
  size_ -= frames;
  counts_.dropped += frames;
}

void SoundQueue::push(const std::int16_t* lr, std::size_t frames) {
  std::lock_guard lock(mutex_);
  counts_.pushed += frames;
  // Only the newest frames of an oversized block are kept: with capacity 100, 130 frames lose
  // their first 30.
  if (frames > capacity_) {
    counts_.dropped += frames - capacity_;
    lr += (frames - capacity_) * 2;
    frames = capacity_;
  }
  if (size_ + frames > capacity_) drop_oldest(size_ + frames - capacity_);
  for (std::size_t done = 0; done < frames;) {
    std::size_t tail = (head_ + size_) % capacity_;
    // One run ends at the ring's end, the next starts at 0: capacity 100, head_ 80, size_ 10 and
    // 30 new frames copy 10, then 20.
    std::size_t n = std::min(frames - done, capacity_ - tail);
    std::memcpy(&ring_[tail * 2], lr + done * 2, n * 2 * sizeof(std::int16_t));
    size_ += n;
    done += n;
  }
}

void SoundQueue::trim_to(std::size_t frames) {
  std::lock_guard lock(mutex_);
  if (size_ > frames) drop_oldest(size_ - frames);
}

std::size_t SoundQueue::level() const {
  std::lock_guard lock(mutex_);
  return size_;
}

void SoundQueue::set_prefill(std::size_t frames) {
  std::lock_guard lock(mutex_);
  // A prefill above the capacity could never be reached.
  prefill_ = std::min(frames, capacity_);
}

void SoundQueue::set_paused(bool on) {
  std::lock_guard lock(mutex_);
  paused_ = on;
}

void SoundQueue::set_muted(bool on) {
  std::lock_guard lock(mutex_);
  muted_ = on;
}

void SoundQueue::set_draining() {
  std::lock_guard lock(mutex_);
  draining_ = true;
  // The remainder may be shorter than the prefill, so it plays without waiting.
  playing_ = true;
}

void SoundQueue::pull(std::int16_t* lr, std::size_t frames) {
  std::lock_guard lock(mutex_);
  counts_.pulled += frames;
  // At least one frame is needed, or a prefill of 0 would count gaps on an empty queue.
  if (!playing_ && !paused_ && size_ >= std::max<std::size_t>(prefill_, 1)) playing_ = true;
  std::size_t n = playing_ && !paused_ ? std::min(frames, size_) : 0;
  for (std::size_t done = 0; done < n;) {
    std::size_t k = std::min(n - done, capacity_ - head_);
    if (muted_) std::memset(lr + done * 2, 0, k * 2 * sizeof(std::int16_t));
    else std::memcpy(lr + done * 2, &ring_[head_ * 2], k * 2 * sizeof(std::int16_t));
    head_ = (head_ + k) % capacity_;
    size_ -= k;
    done += k;
  }
  counts_.played += n;
  std::memset(lr + n * 2, 0, (frames - n) * 2 * sizeof(std::int16_t));
  if (playing_ && !paused_ && n < frames && !draining_) {
    ++counts_.gaps;
    counts_.gap_frames += frames - n;
    playing_ = false;  // wait for the prefill again
  }
}

SoundQueue::Counts SoundQueue::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace host

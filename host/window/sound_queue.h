// The sound between the machine and the device: a queue of 16-bit stereo frames that
// the machine fills a block at a time and the device's thread drains a buffer at a
// time. It starts playing once it holds its prefill, and after running dry it waits
// for the prefill again, so that a late machine makes one gap instead of many. Safe
// to use from two threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

// Frames the device asks for at a time.
constexpr std::size_t kDeviceFrames = 768;

class SoundQueue {
 public:
  explicit SoundQueue(std::size_t capacity_frames);

  // The machine's side. Frames beyond the capacity push the oldest out (counted as
  // dropped): a device that does not take its sound never makes the queue grow.
  void push(const std::int16_t* lr, std::size_t frames);
  // Drops the oldest frames down to `frames` (the latency came back after a stall).
  void trim_to(std::size_t frames);
  std::size_t level() const;
  void set_prefill(std::size_t frames);

  // The device's side: fills `frames` frames, silence where the queue has none.
  void pull(std::int16_t* lr, std::size_t frames);
  // While paused or muted the device gets silence; paused keeps the queue as it is,
  // muted drains it in time.
  void set_paused(bool on);
  void set_muted(bool on);
  // From now on an empty queue is the end of the sound, not a gap.
  void set_draining();

  struct Counts {
    std::uint64_t pushed = 0;     // frames the machine gave
    std::uint64_t played = 0;     // frames of it the device took
    std::uint64_t pulled = 0;     // frames the device took, silence included
    std::uint64_t gaps = 0;       // times the queue ran dry while playing
    std::uint64_t gap_frames = 0; // silence frames those gaps put in
    std::uint64_t dropped = 0;    // frames lost to the capacity or a trim
  };
  Counts counts() const;

 private:
  void drop_oldest(std::size_t frames);

  mutable std::mutex mutex_;
  std::vector<std::int16_t> ring_;  // interleaved
  std::size_t capacity_, head_ = 0, size_ = 0;
  std::size_t prefill_ = 0;
  bool playing_ = false, paused_ = false, muted_ = false, draining_ = false;
  Counts counts_;
};

}  // namespace host

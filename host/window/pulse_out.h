// A PulseAudio playback stream of the window's own. The server holds as much of its
// sound as it holds of SDL's stream, but asks for it in larger pieces, so that the
// stream's thread wakes under twice a frame instead of every couple of milliseconds;
// the buffer grows while the stream runs dry and shrinks back when calm.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_buffer_attr;

namespace host {

class PulseOut {
 public:
  // Called on the stream's thread for each request: fill `frames` 16-bit stereo frames.
  using Fill = std::function<void(std::int16_t* lr, std::size_t frames)>;

  // Null when no PulseAudio server answers (it is never started for us).
  static std::unique_ptr<PulseOut> open(const std::string& name, unsigned rate, Fill fill);
  ~PulseOut();
  PulseOut(const PulseOut&) = delete;
  PulseOut& operator=(const PulseOut&) = delete;

  struct Figures {
    double buffer_ms, most_ms;  // the server's buffer now, and the largest it was
    std::uint64_t underflows;   // times the stream ran dry
    std::uint64_t nearly_dry;   // times the server asked with under a few ms left
  };
  Figures figures() const;

 private:
  explicit PulseOut(Fill fill);
  bool connect(const std::string& name, unsigned rate);
  enum class Up { waiting, ready, failed };
  // With the loop locked: waits until the context or stream that `state` looks at is
  // up, or has failed.
  template <typename State>
  bool wait_for(State state);
  static void write(pa_stream* s, std::size_t bytes, void* self);
  // On the stream's thread, the loop locked.
  void ran_dry_or_nearly();
  void set_buffer(double ms);
  pa_buffer_attr buffer_attr() const;

  using Clock = std::chrono::steady_clock;

  Fill fill_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  unsigned rate_ = 0;
  std::atomic<double> buffer_ms_{0}, most_ms_{0};
  std::atomic<std::uint64_t> underflows_{0}, nearly_dry_{0};
  bool settled_ = false;  // the stream's thread has written since the buffer changed
  Clock::time_point changed_;  // the buffer's last change, or running dry at its most
};

}  // namespace host

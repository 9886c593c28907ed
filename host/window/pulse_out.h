// A PulseAudio playback stream of the window's own. The server holds as much of its
// sound as it holds of SDL's stream, but asks for it in larger pieces, so that the
// stream's thread wakes under twice a frame instead of every couple of milliseconds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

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

 private:
  explicit PulseOut(Fill fill);
  bool connect(const std::string& name, unsigned rate);
  enum class Up { waiting, ready, failed };
  // With the loop locked: waits until the context or stream that `state` looks at is
  // up, or has failed.
  template <typename State>
  bool wait_for(State state);
  static void write(pa_stream* s, std::size_t bytes, void* self);

  Fill fill_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

}  // namespace host

#include "host/window/pulse_out.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace host {

namespace {
constexpr std::size_t kFrameBytes = 2 * sizeof(std::int16_t);
// The server's buffer for the stream holds 20 ms at first. The sink's latency is what
// the buffer leaves above twice the minimum request, 16 ms here, and the server asks
// for about that much at a time: about one request a frame, where SDL's stream, whose
// minimum it leaves to the server, takes a few ms (a 12 ms buffer woke the stream's
// thread twice as often, a sixth of the window's CPU).
constexpr double kBufferMs = 20, kMinRequestMs = 2;
// A busy host can wake the stream's thread too late for so short a buffer: each time
// the stream runs dry, or nearly (the server held under kNearlyDryMs when it asked),
// the buffer grows by kGrowMs, up to kMostBufferMs; after kCalm without either it
// shrinks back by kShrinkMs, each kCalm again.
constexpr double kGrowMs = 6, kMostBufferMs = 36, kShrinkMs = 2, kNearlyDryMs = 3;
constexpr auto kCalm = std::chrono::seconds(20);

void signal_loop(void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }
}  // namespace

PulseOut::PulseOut(Fill fill) : fill_(std::move(fill)) {}

std::unique_ptr<PulseOut> PulseOut::open(const std::string& name, unsigned rate, Fill fill) {
  std::unique_ptr<PulseOut> out(new PulseOut(std::move(fill)));
  if (!out->connect(name, rate)) return nullptr;
  return out;
}

template <typename State>
bool PulseOut::wait_for(State state) {
  for (;;) {
    switch (state()) {
      case Up::ready: return true;
      case Up::failed: return false;
      case Up::waiting: pa_threaded_mainloop_wait(loop_);
    }
  }
}

bool PulseOut::connect(const std::string& name, unsigned rate) {
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name.c_str());
  if (!context_) return false;
  pa_context_set_state_callback(context_, [](pa_context*, void* loop) { signal_loop(loop); }, loop_);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  pa_threaded_mainloop_lock(loop_);
  struct Unlock {
    pa_threaded_mainloop* loop;
    ~Unlock() { pa_threaded_mainloop_unlock(loop); }
  } unlock{loop_};
  if (pa_threaded_mainloop_start(loop_) < 0) return false;
  bool up = wait_for([this] {
    pa_context_state_t s = pa_context_get_state(context_);
    return s == PA_CONTEXT_READY ? Up::ready : PA_CONTEXT_IS_GOOD(s) ? Up::waiting : Up::failed;
  });
  if (!up) return false;

  pa_sample_spec spec{PA_SAMPLE_S16NE, rate, 2};
  stream_ = pa_stream_new(context_, name.c_str(), &spec, nullptr);
  if (!stream_) return false;
  pa_stream_set_state_callback(stream_, [](pa_stream*, void* loop) { signal_loop(loop); }, loop_);
  pa_stream_set_write_callback(stream_, write, this);
  pa_stream_set_underflow_callback(
      stream_,
      [](pa_stream*, void* self) {
        auto* out = static_cast<PulseOut*>(self);
        out->underflows_.fetch_add(1, std::memory_order_relaxed);
        out->ran_dry_or_nearly();
      },
      this);
  rate_ = rate;
  buffer_ms_ = most_ms_ = kBufferMs;
  changed_ = Clock::now();
  pa_buffer_attr attr = buffer_attr();
  if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) return false;
  return wait_for([this] {
    pa_stream_state_t s = pa_stream_get_state(stream_);
    return s == PA_STREAM_READY ? Up::ready : PA_STREAM_IS_GOOD(s) ? Up::waiting : Up::failed;
  });
}

pa_buffer_attr PulseOut::buffer_attr() const {
  const auto bytes = [this](double ms) { return std::uint32_t(ms * rate_ / 1000) * std::uint32_t(kFrameBytes); };
  pa_buffer_attr attr{};
  attr.maxlength = std::uint32_t(-1);
  attr.tlength = bytes(buffer_ms_);
  attr.prebuf = std::uint32_t(-1);
  attr.minreq = bytes(kMinRequestMs);
  attr.fragsize = std::uint32_t(-1);
  return attr;
}

void PulseOut::set_buffer(double ms) {
  buffer_ms_ = ms;
  most_ms_ = std::max(most_ms_.load(), ms);
  changed_ = Clock::now();
  settled_ = false;
  pa_buffer_attr attr = buffer_attr();
  if (pa_operation* o = pa_stream_set_buffer_attr(stream_, &attr, nullptr, nullptr)) pa_operation_unref(o);
}

void PulseOut::ran_dry_or_nearly() {
  if (buffer_ms_ < kMostBufferMs) set_buffer(std::min(kMostBufferMs, buffer_ms_ + kGrowMs));
  else changed_ = Clock::now();
}

PulseOut::Figures PulseOut::figures() const {
  return {buffer_ms_.load(), most_ms_.load(), underflows_.load(std::memory_order_relaxed),
          nearly_dry_.load(std::memory_order_relaxed)};
}

PulseOut::~PulseOut() {
  if (loop_) pa_threaded_mainloop_stop(loop_);
  if (stream_) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_) pa_threaded_mainloop_free(loop_);
}

void PulseOut::write(pa_stream* s, std::size_t bytes, void* self) {
  void* data = nullptr;
  if (pa_stream_begin_write(s, &data, &bytes) < 0 || !data) return;
  std::size_t frames = bytes / kFrameBytes;
  auto* out = static_cast<PulseOut*>(self);
  out->fill_(static_cast<std::int16_t*>(data), frames);
  pa_stream_write(s, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
  // the server asks for what its buffer lacks: what it still held is the rest (not
  // telling at the start, nor right after the buffer changed)
  const double held_ms = out->buffer_ms_ - double(frames) * 1000 / out->rate_;
  if (out->settled_ && held_ms < kNearlyDryMs) {
    out->nearly_dry_.fetch_add(1, std::memory_order_relaxed);
    out->ran_dry_or_nearly();
  } else if (out->buffer_ms_ > kBufferMs && Clock::now() - out->changed_ > kCalm) {
    out->set_buffer(std::max(kBufferMs, out->buffer_ms_ - kShrinkMs));
  }
  out->settled_ = true;
}

}  // namespace host

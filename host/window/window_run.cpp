#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/window/audio_out.h"
#include "host/core/captures.h"
#include "host/core/front_ends.h"
#include "host/window/host_link.h"
#include "host/window/real_time.h"
#include "host/window/sdl_keys.h"
#include "host/core/session.h"
#include "host/core/text_dump.h"
#include "host/core/wav_file.h"
#include "host/window/window.h"
#include "pc/bios_data.h"

// last: its macros (None, Status, Bool) would clash with names above
#include <X11/Xlib.h>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// A frame shown this much after the machine displayed it counts as late.
constexpr auto kLate = std::chrono::milliseconds(15);
// The window's thread looks at the host's events at least this often (ms); where it
// cannot watch the X server's connection, this often.
constexpr int kEventLook = 100, kEventLookBlind = 8;
// At the DOS prompt after the program, the machine looks for a key this often.
constexpr pc::Time kPromptStep = 10 * pc::kMillisecond;

std::uint32_t local_time_hundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return std::uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + now.tv_nsec / 10'000'000);
}

// The newest frame the machine displayed, waiting for the window's thread, which sleeps
// on the box's file descriptor and the X server's at once: a frame wakes it without a
// round trip through the server, and no time passes polling for keys.
class FrameBox {
 public:
  FrameBox() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) throw std::runtime_error("window: no eventfd");
  }
  ~FrameBox() { ::close(fd_); }
  FrameBox(const FrameBox&) = delete;
  FrameBox& operator=(const FrameBox&) = delete;

  // Takes `f`, leaving in its place the frame not taken yet, else the one given back.
  void put(pc::Frame& f) {
    std::lock_guard lock(mutex_);
    if (!frame_) frame_ = std::move(spare_);
    std::swap(*frame_, f);
    made_ = Clock::now();
    signal();
  }
  // A frame the window is done with, for its buffers.
  void give_back(pc::Frame&& f) {
    std::lock_guard lock(mutex_);
    spare_ = std::move(f);
  }
  // The machine's run is over.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    signal();
  }
  int fd() const { return fd_; }
  // The frame waiting, if one is; `closed` tells whether the run is over.
  std::optional<pc::Frame> take(Clock::time_point& made, bool& closed) {
    std::lock_guard lock(mutex_);
    std::uint64_t count;
    while (read(fd_, &count, sizeof count) > 0) {
    }
    std::optional<pc::Frame> f;
    f.swap(frame_);
    made = made_;
    closed = closed_;
    return f;
  }

 private:
  void signal() {
    std::uint64_t one = 1;
    while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  int fd_;
  std::mutex mutex_;
  std::optional<pc::Frame> frame_;
  pc::Frame spare_;
  Clock::time_point made_;
  bool closed_ = false;
};

// Recording the sound on request (Ctrl+F6): the machine's thread writes, the window's
// starts and stops.
class Recorder {
 public:
  Recorder(std::string name, unsigned rate) : name_(std::move(name)), rate_(rate) {}
  void write(const std::int16_t* lr, std::size_t frames) {
    std::lock_guard lock(mutex_);
    if (!wav_) return;
    try {
      wav_->sound(lr, frames);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", name_.c_str(), e.what());
      stop_locked();
    }
  }
  // Starts or stops; true when recording now.
  bool toggle() {
    std::lock_guard lock(mutex_);
    if (wav_) {
      stop_locked();
      return false;
    }
    std::string file = numbered_file(name_, ".wav");
    try {
      wav_ = std::make_unique<WavFile>(file, rate_);
      file_ = file;
      std::fprintf(stderr, "%s: recording the sound to %s\n", name_.c_str(), file.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", name_.c_str(), e.what());
    }
    return wav_ != nullptr;
  }
  void stop() {
    std::lock_guard lock(mutex_);
    stop_locked();
  }

 private:
  void stop_locked() {
    if (!wav_) return;
    try {
      wav_->finish(pc::Frame{});
      std::fprintf(stderr, "%s: %s written\n", name_.c_str(), file_.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", name_.c_str(), e.what());
    }
    wav_.reset();
  }
  std::string name_;
  unsigned rate_;
  std::mutex mutex_;
  std::unique_ptr<WavFile> wav_;
  std::string file_;
};

// How evenly the frames came: the host time each was shown, and the time the machine
// handed it over (its moment, as the machine's clock kept it).
struct PresentLog {
  using Times = std::vector<std::pair<std::uint64_t, Clock::time_point>>;
  Times shown, handed;
  void print() const {
    std::fprintf(stderr, "frames shown: %zu\n", shown.size());
    print_intervals("intervals between consecutive frames shown", shown);
    print_intervals("intervals between consecutive frames handed over by the machine", handed);
  }
  static void print_intervals(const char* what, const Times& times) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i)
      if (times[i].first == times[i - 1].first + 1)
        gaps.push_back(std::chrono::duration<double, std::milli>(times[i].second - times[i - 1].second).count());
    if (gaps.empty()) return;
    std::sort(gaps.begin(), gaps.end());
    double sum = 0, squares = 0;
    for (double g : gaps) sum += g, squares += g * g;
    double mean = sum / double(gaps.size());
    auto at = [&](double q) { return gaps[std::size_t(q * double(gaps.size() - 1))]; };
    std::fprintf(stderr,
                 "%s: %zu, mean %.3f ms, min %.3f, max %.3f, 1st-99th percentile %.3f-%.3f, deviation %.3f ms\n",
                 what, gaps.size(), mean, gaps.front(), gaps.back(), at(0.01), at(0.99),
                 std::sqrt(std::max(0.0, squares / double(gaps.size()) - mean * mean)));
  }
};

// The text screen the program left stays in the terminal, as it stays on a PC's screen;
// what the program wrote to its standard output is on it, and comes only once.
// Piped or redirected, the standard output carries the program's own bytes only.
void show_final_screen(const Session& s, const std::string& written) {
  std::optional<pc::Frame> f = s.final_screen();
  std::string text = f && f->text_mode ? page_ansi(f->raw) : written;
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// The X server's connection lost (the server gone, the window killed with its client):
// Xlib would print its line and exit at once, leaving the captures half written. The
// machine stops as at the close button, the captures are finished, and the run ends
// with status 1; nothing touches the display again.
std::function<void(const char* display)> lose_display;

int on_lost_display(Display* d) {
  lose_display(DisplayString(d));
  std::_Exit(kStatusHostError);  // Xlib exits when this returns
}

}  // namespace

int run_window(const Options& o, const pc::Program& p) {
  // SIGINT and SIGTERM are ours (host/core/stop_signals.h), not SDL's window-close event
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(0) != 0) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  struct Quit {
    ~Quit() { SDL_Quit(); }
  } quit;
  // the title and the files the keys save are named as the command is typed
  std::string name = p.name;
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string scale = std::to_string(o.scale);
  Window window(name, o.scale, o.set_in_file.count("scale") ? named(o, "scale") + " = " + scale : "--scale=" + scale,
                o.fullscreen);
  Session s(o, p, local_time_hundredths());
  pc::Machine& m = s.machine();
  const unsigned rate = m.config().sample_rate;
  AudioOut audio(name, rate);
  HostLink link;
  RealTime clock(m, link, audio.open() ? &audio.queue() : nullptr, rate,
                 [&audio] { return audio.taking(std::chrono::milliseconds(100)); });
  m.pace = [&clock](pc::Time t) { return clock.pace(t); };
  const bool terminal = isatty(STDOUT_FILENO);
  std::string written;  // on a terminal the final screen shows it
  if (terminal) m.on_stdout = [&written](std::string_view bytes) { written.append(bytes); };

  s.recordable = true;
  clock.on_record = [&s] { s.toggle_recording(); };
  FrameBox box;
  s.present = [&box](pc::Frame& f) { box.put(f); };
  Recorder recorder(name, rate);
  s.play = [&](const std::int16_t* lr, std::size_t n) {
    if (audio.open()) audio.queue().push(lr, n);
    recorder.write(lr, n);
    s.underruns = audio.queue().counts().gaps;
  };
  // the program has ended: the window shows the prompt until a key or the close button
  if (!o.exit_at_end) {
    s.at_prompt = [&] {
      // a key typed at the prompt lands in the BIOS's buffer, as COMMAND.COM would read it
      auto word = [&m](std::uint16_t at) { return m.mem.at(0x400u + at) | m.mem.at(0x401u + at) << 8; };
      m.mem.at(0x400u + pc::bda::kBufferHead) = m.mem.at(0x400u + pc::bda::kBufferTail);
      m.mem.at(0x401u + pc::bda::kBufferHead) = m.mem.at(0x401u + pc::bda::kBufferTail);
      try {
        while (word(pc::bda::kBufferHead) == word(pc::bda::kBufferTail)) m.wait(kPromptStep);
      } catch (const pc::HostStop& stop) {
        // closed, or the time limit: the program's status stands; a stop signal's does not
        if (stop.status != kStatusUntil && !link.closed()) throw;
      }
    };
  }

  int status = 0;
  std::exception_ptr failure;
  std::thread machine([&] {
    try {
      status = s.run();
    } catch (...) {
      failure = std::current_exception();
    }
    box.close();
  });

  lose_display = [&](const char* display) {
    link.close();
    machine.join();
    recorder.stop();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: lost the connection to the X server at %s\n", name.c_str(), display);
  };
  XSetIOErrorHandler(on_lost_display);

  bool paused = false, muted = false, recording = false;
  auto retitle = [&] {
    std::string t = name;
    if (paused) t += " - paused";
    if (muted) t += " - muted";
    if (recording) t += " - recording sound";
    window.set_title(t);
  };
  PresentLog log;
  const int x_fd = window.event_fd();
  for (bool closed = false; !closed;) {
    // a frame, or the X server's events, or (without an X connection to watch) a while
    pollfd wait[2] = {{box.fd(), POLLIN, 0}, {x_fd, POLLIN, 0}};
    poll(wait, x_fd >= 0 ? 2 : 1, x_fd >= 0 ? kEventLook : kEventLookBlind);
    Clock::time_point made;
    if (std::optional<pc::Frame> f = box.take(made, closed)) {
      window.present(*f);  // *f now holds the frame shown before
      Clock::time_point now = Clock::now();
      const std::uint64_t number = window.last().number;
      log.shown.emplace_back(number, now);
      log.handed.emplace_back(number, made);
      if (now - made > kLate) ++s.late_frames;
      box.give_back(std::move(*f));
    }
    for (SDL_Event e; SDL_PollEvent(&e);) {
      if (e.type == SDL_QUIT) {
        link.close();
      } else if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window.redraw();
      } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        const SDL_Keysym& k = e.key.keysym;
        HostAction action = host_action(k.scancode, k.mod);
        if (action != HostAction::none) {
          if (e.type != SDL_KEYDOWN || e.key.repeat) continue;
          switch (action) {
            case HostAction::pause: link.set_paused(paused = !paused); break;
            case HostAction::mute: audio.queue().set_muted(muted = !muted); break;
            case HostAction::record_sound: recording = recorder.toggle(); break;
            case HostAction::fullscreen: window.toggle_fullscreen(); break;
            case HostAction::record_video: link.request_recording(); break;
            case HostAction::screenshot:
              if (window.last().number) {
                std::string file = numbered_file(name, ".png");
                try {
                  write_screenshot(window.last(), file);
                  std::fprintf(stderr, "%s: screenshot: %s\n", name.c_str(), file.c_str());
                } catch (const std::exception& x) {
                  std::fprintf(stderr, "%s: %s\n", name.c_str(), x.what());
                }
              }
              break;
            case HostAction::none: break;
          }
          retitle();
          continue;
        }
        if (e.key.repeat || paused) continue;  // the PC's keyboard repeats by itself
        if (std::uint16_t code = pc_key_code(k.scancode, k.mod & KMOD_CTRL))
          link.key({code, e.type == SDL_KEYDOWN});
      }
    }
  }
  XSetIOErrorHandler(nullptr);  // the captures are finished below
  machine.join();
  recorder.stop();
  audio.finish();
  if (failure) std::rethrow_exception(failure);
  if (o.stats) {
    log.print();
    RealTime::Figures fig = clock.figures();
    SoundQueue::Counts c = audio.queue().counts();
    std::fprintf(stderr,
                 "sound queue at frame ends: mean %.1f ms, max %.1f ms, target %.1f ms; gaps %llu (%llu frames); "
                 "dropped %llu frames; trims %llu; host stalls %llu; clock rate %.5f\n",
                 fig.level_mean * 1e3, fig.level_max * 1e3, fig.target * 1e3,
                 static_cast<unsigned long long>(c.gaps), static_cast<unsigned long long>(c.gap_frames),
                 static_cast<unsigned long long>(c.dropped), static_cast<unsigned long long>(fig.trims),
                 static_cast<unsigned long long>(fig.stalls), fig.rate);
    std::string seconds;
    for (double l : fig.level_by_second) seconds += " " + std::to_string(int(std::lround(l * 1e3)));
    std::fprintf(stderr, "sound queue, highest in each second (ms):%s\n", seconds.c_str());
    Window::Area a = window.area();
    std::fprintf(stderr, "picture: %dx%d at %d,%d in a %dx%d window, scaled by the %s\n", a.w, a.h, a.x, a.y,
                 a.window_w, a.window_h, window.on_gpu() ? "renderer" : "CPU");
  }
  if (terminal) show_final_screen(s, written);
  return status;
}

}  // namespace host

int dosintros_run_window(const host::Options* o, const pc::Program* p) { return host::run_window(*o, *p); }

// A run in the window: the machine on a thread of its own, paced by RealTime, handing
// its frames to the window's thread, which draws them and turns the host's events into
// PC keys and the window's own actions.
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/core/captures.h"
#include "host/core/front_ends.h"
#include "host/core/session.h"
#include "host/core/text_dump.h"
#include "host/window/audio_out.h"
#include "host/window/frame_box.h"
#include "host/window/host_link.h"
#include "host/window/real_time.h"
#include "host/window/sdl_keys.h"
#include "host/window/sound_recorder.h"
#include "host/window/window.h"
#include "host/window/window_stats.h"
#include "pc/dos_prompt.h"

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

// The title and the files the keys save are named as the command is typed.
std::string typed_name(const pc::Program& p) {
  std::string name = p.name;
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// "--scale=3", or where the config file set it.
std::string scale_named(const Options& o) {
  const std::string scale = std::to_string(o.scale);
  return o.set_in_file.count("scale") ? named(o, "scale") + " = " + scale : "--scale=" + scale;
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

struct SdlUp {
  SdlUp() {
    // SIGINT and SIGTERM are ours (host/core/stop_signals.h), not SDL's window-close event
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(0) != 0) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  }
  ~SdlUp() { SDL_Quit(); }
};

class WindowRun {
 public:
  WindowRun(const Options& o, const pc::Program& p)
      : o_(o),
        name_(typed_name(p)),
        window_(name_, o.scale, scale_named(o), o.fullscreen),
        session_(o, p, local_time_hundredths(), pc::FmConverter::quick),
        m_(session_.machine()),
        audio_(name_, m_.config().sample_rate),
        clock_(m_, link_, audio_.open() ? &audio_.queue() : nullptr, m_.config().sample_rate,
               [this] { return audio_.taking(std::chrono::milliseconds(100)); }),
        recorder_(name_, m_.config().sample_rate) {
    hook_machine();
  }

  int run() {
    std::thread machine([this] { run_machine(); });
    lose_display = [this, &machine](const char* display) {
      link_.close();
      machine.join();
      recorder_.stop();
      std::fflush(stdout);
      std::fprintf(stderr, "%s: lost the connection to the X server at %s\n", name_.c_str(), display);
    };
    XSetIOErrorHandler(on_lost_display);
    event_loop();
    XSetIOErrorHandler(nullptr);  // the captures are finished below
    machine.join();
    recorder_.stop();
    audio_.finish();
    if (failure_) std::rethrow_exception(failure_);
    if (o_.stats) print_window_stats(log_, clock_, audio_, window_);
    if (terminal_) show_final_screen();
    return status_;
  }

 private:
  // What the machine's thread calls: its pace, its frames and sound, the record key's
  // request, and the prompt after the program.
  void hook_machine() {
    m_.pace = [this](pc::Time t) { return clock_.pace(t); };
    if (terminal_) m_.on_stdout = [this](std::string_view bytes) { written_.append(bytes); };
    session_.recordable = true;
    clock_.on_record = [this] {
      session_.toggle_recording();
      link_.set_video_recording(session_.recording_video());
    };
    session_.present = [this](pc::Frame& f) { box_.put(f); };
    session_.play = [this](const std::int16_t* lr, std::size_t n) {
      if (audio_.open()) audio_.queue().push(lr, n);
      recorder_.write(lr, n);
      session_.underruns = audio_.queue().counts().gaps;
    };
    // the program has ended: the window shows the prompt until a key or the close button
    if (!o_.exit_at_end) session_.at_prompt = [this] {
      try {
        pc::wait_for_key_at_prompt(m_, kPromptStep);
      } catch (const pc::HostStop& stop) {
        // closed, or the time limit: the program's status stands; a stop signal's does not
        if (stop.status != kStatusUntil && !link_.closed()) throw;
      }
    };
  }

  void run_machine() {
    try {
      status_ = session_.run();
    } catch (...) {
      failure_ = std::current_exception();
    }
    box_.close();
  }

  void event_loop() {
    const int x_fd = window_.event_fd();
    for (bool closed = false; !closed;) {
      // a frame, or the X server's events, or (without an X connection to watch) a while
      pollfd wait[2] = {{box_.fd(), POLLIN, 0}, {x_fd, POLLIN, 0}};
      poll(wait, x_fd >= 0 ? 2 : 1, x_fd >= 0 ? kEventLook : kEventLookBlind);
      Clock::time_point made;
      if (std::optional<pc::Frame> f = box_.take(made, closed)) show(*f, made);
      for (SDL_Event e; SDL_PollEvent(&e);) handle(e);
      if (link_.video_recording() != video_) {
        video_ = !video_;
        retitle();
      }
    }
  }

  void show(pc::Frame& f, Clock::time_point made) {
    window_.present(f);  // f now holds the frame shown before
    Clock::time_point now = Clock::now();
    const std::uint64_t number = window_.last().number;
    if (log_.shown.empty()) log_.first_shown_ms = ms_since_launch();
    log_.shown.emplace_back(number, now);
    log_.handed.emplace_back(number, made);
    if (now - made > kLate) ++session_.late_frames;
    box_.give_back(std::move(f));
  }

  void handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
      link_.close();
    } else if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        window_.changed();
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
      const SDL_Keysym& k = e.key.keysym;
      const bool down = e.type == SDL_KEYDOWN;
      if (HostAction action = host_action(k.scancode, k.mod); action != HostAction::none) {
        if (down && !e.key.repeat) hotkey(action);
        return;
      }
      // the PC's keyboard repeats by itself; while paused only releases go (to the
      // machine when it goes on), so that no key stays held
      if (e.key.repeat || (paused_ && down)) return;
      if (std::uint16_t code = pc_key_code(k.scancode, k.mod & KMOD_CTRL)) link_.key({code, down});
    }
  }

  void hotkey(HostAction action) {
    switch (action) {
      case HostAction::pause: link_.set_paused(paused_ = !paused_); break;
      case HostAction::mute: audio_.queue().set_muted(muted_ = !muted_); break;
      case HostAction::record_sound: sound_ = recorder_.toggle(); break;
      case HostAction::fullscreen: window_.toggle_fullscreen(); break;
      case HostAction::record_video: link_.request_recording(); break;
      case HostAction::screenshot: screenshot(); break;
      case HostAction::none: break;
    }
    retitle();
  }

  void screenshot() {
    if (!window_.last().number) return;
    std::string file = numbered_file(name_, ".png");
    try {
      write_screenshot(window_.last(), file);
      std::fprintf(stderr, "%s: screenshot: %s\n", name_.c_str(), file.c_str());
    } catch (const std::exception& x) {
      std::fprintf(stderr, "%s: %s\n", name_.c_str(), x.what());
    }
  }

  void retitle() {
    std::string t = name_;
    if (paused_) t += " - paused";
    if (muted_) t += " - muted";
    if (sound_) t += " - recording sound";
    if (video_) t += " - recording video";
    window_.set_title(t);
  }

  // The text screen the program left stays in the terminal, as it stays on a PC's
  // screen; what the program wrote to its standard output is on it, and comes only
  // once. Piped or redirected, the standard output carries the program's own bytes only.
  void show_final_screen() {
    std::optional<pc::Frame> f = session_.final_screen();
    std::string text = f && f->text_mode ? page_ansi(f->raw) : written_;
    std::fwrite(text.data(), 1, text.size(), stdout);
  }

  const Options& o_;
  const std::string name_;
  SdlUp sdl_;
  Window window_;
  Session session_;
  pc::Machine& m_;
  AudioOut audio_;
  HostLink link_;
  RealTime clock_;
  FrameBox box_;
  SoundRecorder recorder_;
  PresentLog log_;
  const bool terminal_ = isatty(STDOUT_FILENO);
  std::string written_;  // on a terminal the final screen shows it
  bool paused_ = false, muted_ = false, sound_ = false, video_ = false;
  int status_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

int run_window(const Options& o, const pc::Program& p) { return WindowRun(o, p).run(); }

}  // namespace host

int dosintros_run_window(const host::Options* o, const pc::Program* p) { return host::run_window(*o, *p); }

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/audio_out.h"
#include "host/front_ends.h"
#include "host/sdl_keys.h"
#include "host/session.h"
#include "host/text_dump.h"
#include "host/window.h"
#include "pc/keyboard.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// Emulated time runs this far ahead of the host clock, so that the sound queue holds
// a little more than one device buffer.
constexpr pc::Time kLead = 25 * pc::kMillisecond;
// Once it has to wait, the machine sleeps this much longer, so that the events just
// after (sound blocks, beam and timer events) come in the same wake-up.
constexpr pc::Time kBatch = 6 * pc::kMillisecond;
// A frame shown this much after its moment counts as late.
constexpr pc::Time kLate = 15 * pc::kMillisecond;
// Behind the host clock by more than this (the host was busy), emulated time gives up
// catching up and runs on from where it is.
constexpr pc::Time kMaxBehind = 250 * pc::kMillisecond;

std::uint32_t local_time_hundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return std::uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + now.tv_nsec / 10'000'000);
}

// Holds emulated time to the host clock and brings the host's input in while it waits.
class RealTime {
 public:
  RealTime(pc::Machine& m, Window& w) : m_(m), window_(w), start_(Clock::now()), origin_(m.now()) {}

  // The machine's pace hook.
  pc::Time pace(pc::Time t) {
    if (t <= reached_) return t;
    for (;;) {
      pc::Time host = host_time();
      if (host - t > kMaxBehind) origin_ -= host - t - kMaxBehind;
      reached_ = host_time() + kLead;
      if (t <= reached_) {
        if (take_events(0)) return input_time(t);
        return t;
      }
      int ms = int((t + kBatch - reached_ + pc::kMillisecond - 1) / pc::kMillisecond);
      if (take_events(ms)) return input_time(t);
    }
  }

  // Alt+V: start or stop a recording.
  std::function<void()> on_record;

  // How late frame `f` is shown, from its moment.
  pc::Time lateness(const pc::Frame& f) const { return host_time() + kLead - f.time; }

 private:
  pc::Time host_time() const {
    return origin_ + std::chrono::duration_cast<std::chrono::duration<pc::Time, std::pico>>(Clock::now() - start_).count();
  }

  // The emulated moment host input arrived: now, as far as the host got, before `t`.
  pc::Time input_time(pc::Time t) {
    pc::Time v = std::clamp(host_time() + kLead, m_.now(), t);
    m_.sched.now = v;
    replay_keys();
    return v;
  }

  // Waits up to `ms` for host events and handles them; true when keys came.
  bool take_events(int ms) {
    SDL_Event e;
    bool got = ms > 0 ? SDL_WaitEventTimeout(&e, ms) : SDL_PollEvent(&e);
    while (got) {
      handle(e);
      got = SDL_PollEvent(&e);
    }
    return !keys_.empty();
  }

  void handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) throw pc::HostStop{0};
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_.redraw();
      return;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    const SDL_Keysym& k = e.key.keysym;
    if (e.type == SDL_KEYDOWN && k.scancode == SDL_SCANCODE_RETURN && (k.mod & KMOD_ALT)) {
      if (!e.key.repeat) window_.toggle_fullscreen();
      return;
    }
    if (k.scancode == SDL_SCANCODE_V && (k.mod & KMOD_ALT)) {  // the host's key: the PC sees neither edge
      if (e.type == SDL_KEYDOWN && !e.key.repeat && on_record) on_record();
      return;
    }
    if (e.key.repeat) return;  // the PC's keyboard repeats by itself
    if (std::uint16_t code = pc_key_code(k.scancode, k.mod & KMOD_CTRL)) keys_.push_back({code, e.type == SDL_KEYDOWN});
  }

  void replay_keys() {
    for (const Key& k : keys_) {
      if (k.down) m_.keyboard->key_down(k.code);
      else m_.keyboard->key_up(k.code);
    }
    keys_.clear();
  }

  struct Key {
    std::uint16_t code;
    bool down;
  };
  pc::Machine& m_;
  Window& window_;
  Clock::time_point start_;
  pc::Time origin_;        // the emulated time at start_
  pc::Time reached_ = 0;   // emulated time the host clock allowed at the last look
  std::vector<Key> keys_;
};

// The text screen the program left stays in the terminal, as it stays on a PC's screen.
// Piped or redirected, the standard output carries the program's own bytes only.
void show_final_screen(const Session& s) {
  if (!isatty(STDOUT_FILENO)) return;
  std::optional<pc::Frame> f = s.final_screen();
  if (!f || !f->text_mode) return;
  std::string text = page_ansi(f->raw);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int run_window(const Options& o, const pc::Program& p) {
  // SIGINT and SIGTERM are ours (host/stop_signals.h), not SDL's window-close event
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(0) != 0) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  struct Quit {
    ~Quit() { SDL_Quit(); }
  } quit;
  Window window(p.name, o.scale, o.fullscreen);
  Session s(o, p, local_time_hundredths());
  AudioOut audio(s.machine().config().sample_rate);
  RealTime clock(s.machine(), window);
  s.machine().pace = [&clock](pc::Time t) { return clock.pace(t); };
  s.recordable = true;
  clock.on_record = [&s] { s.toggle_recording(); };
  s.present = [&](const pc::Frame& f) {
    if (clock.lateness(f) > kLate) ++s.late_frames;
    window.present(f);
  };
  if (audio.open()) {
    s.play = [&](const std::int16_t* lr, std::size_t n) {
      audio.play(lr, n);
      s.underruns = audio.underruns();
    };
  }
  int status = s.run();
  audio.stop();
  show_final_screen(s);
  return status;
}

}  // namespace host

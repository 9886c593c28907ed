/*
 * Runs one program on a virtual PC, from the options to an exit status. The constructor builds the
 * machine and hooks its callbacks, and run() executes the program while the machine calls back for
 * displayed frames and, when someone listens, for sound. Scripted keys and the time limit are
 * timers on the machine's own scheduler, so they follow emulated time. A normal end, a HostStop
 * and a MachineFault pass through the same closing steps in run().
 */
#include "host/session.h"

#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>

#include "host/wav_file.h"
#include "pc/assemble.h"
#include "pc/audio.h"
#include "pc/dos_prompt.h"
#include "pc/keyboard.h"

namespace host {

namespace {

pc::Config config_for(const Options& o, const pc::Program& p, std::uint32_t clock) {
  pc::Config c;
  c.program = p.name;
  c.command_tail = o.command_tail;
  c.clock_hundredths = o.clock_hundredths.value_or(clock);
  c.free_memory_kb = o.free_memory_kb;
  c.soundfont = o.soundfont;
  c.midi_port = o.midi_port;
  return c;
}

// RUSAGE_SELF adds up the threads of the process, so two threads busy for 2 s each give 4.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

// Keeps references to `o` and `p`, so both must outlive the session.
Session::Session(const Options& o, const pc::Program& p, std::uint32_t clock)
    : options_(o), program_(p), machine_(std::make_unique<pc::Machine>(config_for(o, p, clock))), captures_(o) {
  pc::Machine& m = *machine_;
  pc::assemble(m);
  m.on_stdout = [](std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); };
  m.vga->on_frame = [this](std::uint64_t n) { displayed(n); };
  if (!o.wav_file.empty()) wav_ = std::make_unique<WavFile>(o.wav_file, m.config().sample_rate);
  schedule_keys();
  if (o.until) m.sched.add([] { throw pc::HostStop{kStatusUntil}; }).at(when_time(*o.until));
}

Session::~Session() = default;

void Session::schedule_keys() {
  if (options_.keys.empty()) return;
  pc::Machine& m = *machine_;
  pc::Scheduler::Timer& timer = m.sched.add([] {});
  // One timer serves the whole script by arming itself again. Keys at times 5, 5 and 9 take two
  // firings: the first sends both events of time 5, then sets the timer to 9.
  timer.fire = [this, &m, &timer] {
    const std::vector<KeyEvent>& keys = options_.keys;
    pc::Time t = keys[next_key_].time;
    for (; next_key_ < keys.size() && keys[next_key_].time == t; ++next_key_) {
      if (keys[next_key_].down) m.keyboard->key_down(keys[next_key_].code);
      else m.keyboard->key_up(keys[next_key_].code);
    }
    if (next_key_ < keys.size()) timer.at(keys[next_key_].time);
  };
  timer.at(options_.keys.front().time);
}

void Session::displayed(std::uint64_t n) {
  // The picture is rendered at most once, and only if the front end or a capture needs it.
  bool show = present && watch_.changed(*machine_, n);
  if (!show && !captures_.wants(n)) return;
  pc::Frame f = machine_->vga->render();
  captures_.frame(f);
  if (show) present(f);
}

int Session::run() {
  pc::Machine& m = *machine_;
  if (wav_ || play) {
    m.audio->on_samples = [this](const std::int16_t* lr, std::size_t frames) {
      if (wav_) wav_->write(lr, frames);
      if (play) play(lr, frames);
    };
  }
  int status = 0;
  try {
    status = pc::run_program(m, program_);
    pc::return_to_prompt(m);
  } catch (const pc::HostStop& stop) {
    status = stop.status;
  } catch (const pc::MachineFault& fault) {
    std::fflush(stdout);  // what the program wrote comes first
    std::fprintf(stderr, "%s: machine fault: %s\n", program_.name, fault.what());
    status = kStatusFault;
  }
  std::fflush(stdout);
  m.audio->flush();
  // Cleared only after flush(), so that samples it hands out still reach the sinks; the WAV file
  // closes later still.
  m.audio->on_samples = nullptr;
  final_ = m.vga->render();
  captures_.finish(*final_);
  if (wav_) wav_->close();
  if (options_.stats) print_stats();
  return status;
}

void Session::print_stats() const {
  const pc::Machine& m = *machine_;
  std::fprintf(stderr,
               "emulated seconds: %.3f\nframes: %llu\nframes presented late: %llu\naudio underruns: %llu\n"
               "host CPU seconds: %.3f\n",
               double(m.now()) / double(pc::kSecond), static_cast<unsigned long long>(m.vga->frames_displayed()),
               static_cast<unsigned long long>(late_frames), static_cast<unsigned long long>(underruns), cpu_seconds());
}

}  // namespace host

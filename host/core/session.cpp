#include "host/core/session.h"

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "host/core/captures.h"
#include "host/core/file_ending.h"
#include "host/core/standard_output.h"
#include "host/core/stop_signals.h"
#include "pc/assemble.h"
#include "pc/audio.h"
#include "pc/dos_prompt.h"
#include "host/core/key_script.h"
#include "host/midi/midi_devices.h"
#include "host/midi/soundfont_file.h"
#include "pc/mpu401.h"
#include "pc/opl2.h"
#include "pc/run.h"
#include "pc/vga_status.h"

namespace host {

namespace {

pc::Config config_for(const Options& o, const pc::Program& p, std::uint32_t clock, pc::FmConverter converter) {
  pc::Config c;
  c.fm_converter = converter;
  c.program = p.name;
  c.command_tail = o.command_tail;
  c.clock_hundredths = o.clock_hundredths.value_or(clock);
  c.free_memory_kb = o.free_memory_kb;
  c.midi_out = [port = o.midi_port, soundfont = o.soundfont.empty() ? kDefaultSoundFont : o.soundfont,
                rate = c.sample_rate] { return port.empty() ? open_midi_synth(soundfont, rate) : open_midi_port(port); };
  return c;
}

// Every port access of the named devices on stderr: the emulated time in seconds, the
// device, in or out, the port and the byte.
void trace_devices(pc::Machine& m, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    bool found = m.ports.trace(name, [](const pc::PortAccess& a) {
      std::fprintf(stderr, "%.9f %s %s %03X %02X\n", double(a.time) / double(pc::kSecond), a.device,
                   a.write ? "out" : "in ", unsigned(a.port), unsigned(a.value));
    });
    if (!found) {
      std::string known;
      for (const std::string& d : m.ports.devices()) known += (known.empty() ? "" : ", ") + d;
      throw OptionError("--trace: no device '" + name + "' (the devices: " + known + ")");
    }
  }
}

// The MIDI OUT's device is the user's choice: one that cannot be opened is found before
// the run, as a bad option is.
void check_midi_out(const Options& o) {
  if (!o.midi_port.empty()) {
    if (std::string fault = midi_port_fault(o.midi_port); !fault.empty())
      throw OptionError(named(o, "midi-port") + ": " + fault);
  } else if (!o.soundfont.empty()) {
    if (std::string fault = soundfont_fault(o.soundfont); !fault.empty())
      throw OptionError(named(o, "soundfont") + ": " + o.soundfont + ": " + fault);
  }
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

std::string command_name(std::string program) {
  for (char& c : program) c = char(std::tolower(static_cast<unsigned char>(c)));
  return program;
}

std::string numbered_file(std::string program, const std::string& ending, const std::vector<std::string>& taken) {
  program = command_name(program);
  for (int n = 1;; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%03d", n);
    std::string file = program + number + ending;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec && std::find(taken.begin(), taken.end(), file) == taken.end()) return file;
  }
}

Session::Session(const Options& o, const pc::Program& p, std::uint32_t clock, pc::FmConverter converter)
    : options_(o),
      program_(p),
      name_(command_name(p.name)),
      machine_(std::make_unique<pc::Machine>(config_for(o, p, clock, converter))) {
  check_midi_out(o);
  pc::Machine& m = *machine_;
  pc::assemble(m);
  m.on_stdout = write_stdout;
  m.vga->on_frame = [this](std::uint64_t n) { displayed(n); };
  for (std::unique_ptr<Capture>& c : make_captures(o, m.config().sample_rate)) captures_.push_back({std::move(c)});
  if (!o.video_file.empty()) {  // a video follows the machine's frames and sound: made here
    try {
      start_video(o.video_file, m.vga->frames_displayed() + 1);
    } catch (const VideoError& e) {
      throw OptionError("--video: " + std::string(e.what()));
    }
  }
  play_keys(m, o.keys);
  trace_devices(m, o.trace);
  watch_signals();
  if (o.until) m.sched.add([] { throw pc::HostStop{kStatusUntil}; }).at(when_time(*o.until));
}

Session::~Session() = default;

void Session::add_capture(std::unique_ptr<Capture> c) {
  captures_.push_back({std::move(c)});
  hook_sound();
}

void Session::start_video(const std::string& path, std::uint64_t first_frame, bool later) {
  auto v = std::make_unique<VideoFile>(path, options_.video, *machine_, first_frame, options_.headless,
                                       later ? name_ : std::string());
  video_ = v.get();
  captures_.push_back({std::move(v)});
}

void Session::toggle_recording() {
  if (video_) {
    // the encoding finishes on its own thread; the run's end waits for it and reports
    // what went wrong
    video_->finish_later(machine_->vga->render(), name_);
    video_ = nullptr;
    return;
  }
  // a video still finishing is not in place yet: its name stays taken
  std::string file = numbered_file(program_.name, has_ending(options_.video_file, ".mkv") ? ".mkv" : ".mp4", videos_);
  videos_.push_back(file);
  // from the next frame on: the sound of its start is still to come
  std::uint64_t next = pc::vga_beam::beam_at(machine_->now()).frame + 1;
  try {
    start_video(file, next, true);  // the encoder starts on its own thread
    hook_sound();
    std::fprintf(stderr, "%s: recording to %s\n", name_.c_str(), file.c_str());
  } catch (const VideoError& e) {
    std::fprintf(stderr, "%s: not recording: %s\n", name_.c_str(), e.what());
  }
}

// A stop signal is looked for this often, in emulated time: at once as a person sees
// it in the window, and a negligible cost headless.
constexpr pc::Time kSignalLook = 10 * pc::kMillisecond;

void Session::watch_signals() {
  pc::Machine& m = *machine_;
  pc::Scheduler::Timer& timer = m.sched.add([] {});
  timer.fire = [this, &m, &timer] {
    if (int signal = stop_signal()) {
      signalled_ = true;
      throw pc::HostStop{signal_status(signal)};
    }
    timer.at(m.now() + kSignalLook);
  };
  timer.at(kSignalLook);
}

// Sound is computed only while a device or a capture takes it.
void Session::hook_sound() {
  pc::Machine& m = *machine_;
  bool wanted = bool(play) || recordable;
  for (const Slot& s : captures_) wanted |= s.capture->wants_sound();
  if (wanted && !m.audio->on_samples)
    m.audio->on_samples = [this](const std::int16_t* lr, std::size_t frames) { sound(lr, frames); };
}

template <typename Action>
void Session::feed(Slot& s, Action action) {
  if (s.failed) return;
  try {
    action(*s.capture);
  } catch (const CaptureError&) {
    s.failed = true;
    throw;
  }
}

void Session::displayed(std::uint64_t n) {
  bool show = present && watch_.changed(*machine_, n);
  bool wanted = false;
  for (const Slot& s : captures_) wanted |= !s.failed && s.capture->wants(n);
  if (!show && !wanted) return;
  machine_->vga->render(frame_);
  for (Slot& s : captures_)
    if (s.capture->wants(n)) feed(s, [&](Capture& c) { c.frame(frame_); });
  if (show) present(frame_);
}

void Session::sound(const std::int16_t* lr, std::size_t frames) {
  // Below -80 dBFS counts as silence: a released FM voice still toggles the chip's
  // lowest bit at its pitch.
  constexpr int kSilence = 3;
  for (std::size_t i = 2 * frames; i-- > 0;)
    if (std::abs(lr[i]) > kSilence) {
      heard_until_ = machine_->audio->frames_done() - frames + i / 2 + 1;
      break;
    }
  for (Slot& s : captures_)
    if (s.capture->wants_sound()) feed(s, [&](Capture& c) { c.sound(lr, frames); });
  if (play) play(lr, frames);
}

void Session::failed(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", name_.c_str(), what.c_str());
  if (!status_stands_) status_ = kStatusHostError;
  status_stands_ = true;
}

int Session::run() {
  pc::Machine& m = *machine_;
  hook_sound();
  try {
    status_ = pc::run_program(m, program_);
    pc::return_to_prompt(m);
    run_on_at_prompt();
    if (at_prompt) at_prompt();
  } catch (const pc::HostStop& stop) {
    status_ = stop.status;
    status_stands_ = signalled_;
  } catch (const pc::MachineFault& fault) {
    std::fflush(stdout);  // what the program wrote comes first
    std::fprintf(stderr, "%s: machine fault: %s\n", name_.c_str(), fault.what());
    status_ = kStatusFault;
    status_stands_ = true;
  } catch (const std::exception& e) {  // a capture that failed, the host out of memory, ...
    failed(e.what());
  }
  finish();
  if (options_.stats) print_stats();
  return status_;
}

// When the program has ended, the machine stays at the prompt while what the chips
// still sound dies away, so that the sound ends on silence, not in mid-note: until
// 100 ms have been silent (below -80 dBFS), at most 5 s. A time limit ends the wait (the status stays
// the program's); a signal ends the run as ever.
void Session::run_on_at_prompt() {
  pc::Machine& m = *machine_;
  if (!m.audio->on_samples) return;
  constexpr pc::Time kQuiet = 100 * pc::kMillisecond, kLongest = 5 * pc::kSecond;
  const std::uint64_t quiet_frames = m.audio->frame_at(kQuiet);
  const pc::Time end = m.now() + kLongest;
  const std::uint64_t ended_at = m.audio->frame_at(m.now());
  try {
    while (m.now() < end) {
      std::uint64_t done = m.audio->frames_done();
      if (done >= ended_at && done >= heard_until_ + quiet_frames) return;
      m.wait(std::min<pc::Time>(10 * pc::kMillisecond, end - m.now()));
    }
  } catch (const pc::HostStop& stop) {
    if (!signalled_) return;
    throw;
  }
}

// Every ending comes here: the sound up to now, then each capture finished from the
// screen as it is, whatever happened to the others.
void Session::finish() {
  pc::Machine& m = *machine_;
  // a closed pipe, a full disk: the standard output, or the trace on stderr, is lost
  bool out_ok = flush_stdout(name_), err_ok = stderr_intact();
  if ((!out_ok || !err_ok) && !status_stands_) status_ = kStatusHostError;
  try {
    m.audio->flush();
  } catch (const std::exception& e) {
    failed(e.what());
  }
  m.audio->on_samples = nullptr;
  final_ = m.vga->render();
  for (Slot& s : captures_) {
    try {
      s.capture->finish(*final_);
    } catch (const std::exception& e) {  // whatever it was, the next capture is finished too
      if (!s.failed) failed(e.what());
    }
    s.failed = true;
  }
}

void Session::print_stats() const {
  const pc::Machine& m = *machine_;
  std::fprintf(stderr,
               "emulated seconds: %.3f\nframes: %llu\nframes presented late: %llu\naudio underruns: %llu\n"
               "OPL2 writes too soon: %llu\nMPU-401 bytes lost: %llu\nhost CPU seconds: %.3f\n",
               double(m.now()) / double(pc::kSecond), static_cast<unsigned long long>(m.vga->frames_displayed()),
               static_cast<unsigned long long>(late_frames), static_cast<unsigned long long>(underruns),
               static_cast<unsigned long long>(m.opl->early_writes()), static_cast<unsigned long long>(m.mpu->overruns()),
               cpu_seconds());
}

}  // namespace host

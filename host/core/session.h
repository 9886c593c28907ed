// One run of a program on the virtual PC, as both front ends do it: the machine
// configured from the options, scripted keys, the time limit, captures, the exit
// status and the statistics.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/capture.h"
#include "host/core/exit_status.h"
#include "host/core/options.h"
#include "host/core/picture_watch.h"
#include "host/video/video_file.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/vga.h"

namespace host {

// The program's name as the command is typed: in lower case. Messages start with it.
std::string command_name(std::string program);

// program-001.ENDING (the name in lower case, as the command is), or the first number
// not taken yet, in the current folder nor in `taken`.
std::string numbered_file(std::string program, const std::string& ending, const std::vector<std::string>& taken = {});

class Session {
 public:
  // `clock` is the time of day at start unless the options give one; `converter` the FM
  // card's (the window plays with the quick one; what is reproduced elsewhere, the
  // exact one).
  Session(const Options& o, const pc::Program& p, std::uint32_t clock,
          pc::FmConverter converter = pc::FmConverter::exact);
  ~Session();

  pc::Machine& machine() { return *machine_; }

  // Set by a front end before run(): each displayed frame that can differ from the one
  // before, and each block of sound. `present` takes the frame, leaving in its place one
  // it is done with, whose buffers the next frame reuses.
  std::function<void(pc::Frame&)> present;
  std::function<void(const std::int16_t* lr, std::size_t frames)> play;
  // Set by a front end that can start a recording at any moment: the sound is then
  // computed even when nothing else takes it, so that a recording has it from its start.
  bool recordable = false;
  // Called at the DOS prompt once the program has ended, the machine still running
  // (the window waits there for a key).
  std::function<void()> at_prompt;
  // Counted by the front end, shown by --stats.
  std::uint64_t late_frames = 0;
  std::uint64_t underruns = 0;

  // A capture started during the run (a record key); the options' captures are there
  // from the start.
  void add_capture(std::unique_ptr<Capture> c);
  // The record key: starts a video in the next free program-NNN file (of --video's
  // kind, else .mp4) from the next frame on, or finishes the one under way.
  void toggle_recording();
  bool recording_video() const { return video_ && !video_->dropped(); }

  // Runs the program to its end (or the time limit, a stop signal, a failed capture, a
  // machine fault, or a HostStop of the front end), finishes every capture, and returns
  // the exit status: the program's exit code, or what ended the run; a write error
  // found while finishing turns a status that says the run went as asked into 1.
  int run();
  // The screen the run left: the text page when in text mode.
  std::optional<pc::Frame> final_screen() const { return final_; }

 private:
  struct Slot {
    std::unique_ptr<Capture> capture;
    bool failed = false;  // reported; it gets nothing more but is still finished
  };

  void watch_signals();
  void hook_sound();
  void displayed(std::uint64_t n);
  void sound(const std::int16_t* lr, std::size_t frames);
  // Hands `action` one capture's work; a CaptureError marks the capture failed.
  template <typename Action>
  void feed(Slot& s, Action action);
  void failed(const std::string& what);
  void finish();
  void run_on_at_prompt();
  void print_stats() const;
  void start_video(const std::string& path, std::uint64_t first_frame, bool later = false);

  const Options& options_;
  const pc::Program& program_;
  const std::string name_;  // command_name()
  std::unique_ptr<pc::Machine> machine_;
  std::vector<Slot> captures_;
  VideoFile* video_ = nullptr;
  std::vector<std::string> videos_;  // the files the record key started  // the video under way, one of the captures
  PictureWatch watch_;
  pc::Frame frame_;  // the frame being handed out
  std::optional<pc::Frame> final_;
  int status_ = 0;
  bool status_stands_ = false;  // a signal, fault or write error: later failures keep it
  bool signalled_ = false;
  std::uint64_t heard_until_ = 0;  // the frame after the last one that was not silent
};

}  // namespace host

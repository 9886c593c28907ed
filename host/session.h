// One run of a program on the virtual PC, as both front ends do it: the machine
// configured from the options, scripted keys, the time limit, captures, the exit
// status and the statistics.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host/captures.h"
#include "host/options.h"
#include "host/picture_watch.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/vga.h"

namespace host {

class WavFile;

constexpr int kStatusUntil = 124;  // --until ended the run
constexpr int kStatusFault = 3;    // the program crashed the machine

class Session {
 public:
  // `clock` is the time of day at start unless the options give one.
  Session(const Options& o, const pc::Program& p, std::uint32_t clock);
  ~Session();

  pc::Machine& machine() { return *machine_; }

  // Set by a front end before run(): each displayed frame that can differ from the one
  // before, and each block of sound.
  std::function<void(const pc::Frame&)> present;
  std::function<void(const std::int16_t* lr, std::size_t frames)> play;
  // Counted by the front end, shown by --stats.
  std::uint64_t late_frames = 0;
  std::uint64_t underruns = 0;

  // Runs the program to its end (or the time limit, or a HostStop of the front end);
  // returns the exit status.
  int run();
  // The screen the run left: the text page when in text mode.
  std::optional<pc::Frame> final_screen() const { return final_; }

 private:
  void schedule_keys();
  void displayed(std::uint64_t n);
  void print_stats() const;

  const Options& options_;
  const pc::Program& program_;
  std::unique_ptr<pc::Machine> machine_;
  Captures captures_;
  PictureWatch watch_;
  std::unique_ptr<WavFile> wav_;
  std::size_t next_key_ = 0;
  std::optional<pc::Frame> final_;
};

}  // namespace host

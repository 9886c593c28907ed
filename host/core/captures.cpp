/*
 * Makes the captures the options ask for and writes their files. Failures before the run come out
 * of make_captures() as OptionError; those while frames are written become CaptureError, which
 * ends the run. Screenshots walks a list sorted by frame number with next_, while FrameFolder
 * holds a lock on its folder from construction until finish() or destruction.
 */
#include "host/core/captures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "host/core/file_ending.h"
#include "host/core/file_in_place.h"
#include "host/core/options.h"
#include "host/core/png_file.h"
#include "host/core/text_dump.h"
#include "host/core/wav_file.h"

namespace host {

namespace {

void write_bytes(const std::string& file, const std::string& bytes) {
  FileInPlace out(file);
  // The flush belongs to the test because fwrite may only fill the buffer; a full disk can show up
  // first when the bytes leave it. The && skips the flush after a short write, so errno is still
  // that of the write.
  int err = std::fwrite(bytes.data(), 1, bytes.size(), out.file()) == bytes.size() && std::fflush(out.file()) == 0 ? 0 : errno;
  if (!err) err = out.place();  // else what was there stays
  if (err) throw std::runtime_error(cannot_write(file, err));
}

// A file that cannot be written ends the run like any capture that fails.
template <typename Write>
void capture_write(Write write) {
  try {
    write();
  } catch (const std::runtime_error& e) {
    throw CaptureError(e.what());
  }
}

void take_screenshot(const pc::Frame& f, const std::string& file) {
  capture_write([&] { write_screenshot(f, file); });
}

}  // namespace

void write_screenshot(const pc::Frame& f, const std::string& file) {
  if (has_ending(file, ".png")) {
    write_png(file, f.width, f.height, f.rgb);
  } else if (has_ending(file, ".bin")) {
    write_bytes(file, std::string(f.raw.begin(), f.raw.end()));
  } else if (!f.text_mode) {
    throw std::runtime_error("cannot write " + file + ": frame " + std::to_string(f.number) + " is not in text mode");
  } else {
    write_bytes(file, page_text(f.raw));
  }
}

std::vector<std::unique_ptr<Capture>> make_captures(const Options& o, unsigned sample_rate) {
  std::vector<std::unique_ptr<Capture>> c;
  // An OptionError passes unchanged, since the one thrown for a locked folder already starts with
  // its option; other runtime errors get the option's name put in front. The file is opened inside
  // capture(), which is why the call sits in the try.
  auto make = [&](const char* option, auto capture) {
    try {
      c.push_back(capture());
    } catch (const OptionError&) {
      throw;
    } catch (const std::runtime_error& e) {
      throw OptionError(std::string(option) + ": " + e.what());
    }
  };
  if (!o.screenshots.empty()) make("--screenshot", [&] { return std::make_unique<Screenshots>(o.screenshots); });
  if (!o.frames_dir.empty()) make("--frames", [&] { return std::make_unique<FrameFolder>(o.frames_dir); });
  if (!o.wav_file.empty()) make("--wav", [&] { return std::make_unique<WavFile>(o.wav_file, sample_rate); });
  return c;
}

Screenshots::Screenshots(const std::vector<Screenshot>& shots) {
  for (const Screenshot& s : shots) {
    // Destroyed unplaced at the end of each turn, which removes its temporary file; a regular file
    // already under that name keeps its contents.
    FileInPlace probe(s.file);  // a folder that is missing or not writable is found now

    if (s.when.kind == When::kExit) exit_shots_.push_back(s.file);
    else shots_.emplace_back(frame_shown_at(s.when), s.file);
  }
  // Stable, so shots of one frame keep the order they were given in.
  std::stable_sort(shots_.begin(), shots_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool Screenshots::wants(std::uint64_t n) const { return next_ < shots_.size() && shots_[next_].first == n; }

// next_ moves on before the write starts, so a shot whose write throws is not tried again and
// finish() does not report it as never reached.
void Screenshots::frame(const pc::Frame& f) {
  while (next_ < shots_.size() && shots_[next_].first <= f.number) take_screenshot(f, shots_[next_++].second);
}

// A shot whose frame never came is only a message on stderr; a failed exit screenshot is an error,
// thrown after the whole list has been tried, with the messages joined by "; ".
void Screenshots::finish(const pc::Frame& last) {
  for (; next_ < shots_.size(); ++next_)
    std::fprintf(stderr, "%s: %s not written: the run ended before frame %llu\n", program_invocation_short_name,
                 shots_[next_].second.c_str(),
                 static_cast<unsigned long long>(shots_[next_].first));
  // every exit screenshot is tried, even after one failed
  std::string failed;
  for (const std::string& file : exit_shots_) {
    try {
      take_screenshot(last, file);
    } catch (const CaptureError& e) {
      failed += (failed.empty() ? "" : "; ") + std::string(e.what());
    }
  }
  if (!failed.empty()) throw CaptureError(failed);
}

FrameFolder::FrameFolder(const std::string& dir) : dir_(dir) {
  std::error_code e;
  std::filesystem::create_directories(dir_, e);
  if (e) throw std::runtime_error("cannot create " + dir_ + ": " + e.message());
  // one run at a time writes a folder's frames: the lock goes with the process, however
  // it ends
  const std::string lock = dir_ + "/" + kFrameLock;
  lock_ = open(lock.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (lock_ < 0) throw std::runtime_error(cannot_write(lock, errno));
  // LOCK_NB makes a second run fail at once with EWOULDBLOCK instead of waiting for the first to
  // end.
  if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because close() may change errno. The close is needed here: a constructor that
    // throws never gets its destructor run.
    int err = errno;
    close(lock_);
    if (err == EWOULDBLOCK) throw OptionError("--frames: another run is writing its frames to " + dir_);
    throw std::runtime_error("cannot lock " + lock + ": " + std::strerror(err));
  }
}

// Covers a folder destroyed without finish(); after a finish() lock_ is -1 and the call does
// nothing. The empty frame is not looked at.
FrameFolder::~FrameFolder() { finish(pc::Frame{}); }

void FrameFolder::finish(const pc::Frame&) {
  if (lock_ < 0) return;
  unlink((dir_ + "/" + kFrameLock).c_str());  // while still held: no other run has it open
  close(lock_);
  lock_ = -1;
}

void FrameFolder::frame(const pc::Frame& f) {
  char name[32];
  // Zero padding makes names sort in frame order up to 999999. A larger number just gets longer,
  // and even 20 digits fit: slash, digits, ".png" and the NUL take 26 bytes.
  std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(f.number));
  capture_write([&] { write_png(dir_ + name, f.width, f.height, f.rgb); });
}

}  // namespace host

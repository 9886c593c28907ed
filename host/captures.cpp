/*
 * Splits the requested screenshots into a list ordered by frame number and a list for the exit. As
 * frames come, frame() moves next_ along the ordered list and writes what has fallen due. At the
 * end finish() reports what next_ has not reached and writes the exit list.
 */
#include "host/captures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/png_file.h"
#include "host/text_dump.h"

namespace host {

namespace {

void write_bytes(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // A failed open or write leaves the stream in a failed state, so this one test catches both;
  // flushing here also shows a full disk, which the destructor would hide.
  if (!out.flush()) throw std::runtime_error("cannot write " + file);
}

// A screenshot that cannot be written is reported; the run and the other captures go on.
void try_screenshot(const pc::Frame& f, const std::string& file) {
  try {
    write_screenshot(f, file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s not written: %s\n", file.c_str(), e.what());
  }
}

}  // namespace

void write_screenshot(const pc::Frame& f, const std::string& file) {
  if (file.ends_with(".png")) {
    write_png(file, f.width, f.height, f.rgb);
  } else if (file.ends_with(".bin")) {
    write_bytes(file, std::string(f.raw.begin(), f.raw.end()));
  } else if (!f.text_mode) {
    throw std::runtime_error("frame " + std::to_string(f.number) + " is not in text mode");
  } else {
    write_bytes(file, page_text(f.raw));
  }
}

Captures::Captures(const Options& o) : frames_dir_(o.frames_dir) {
  for (const Screenshot& s : o.screenshots) {
    if (s.when.kind == When::kExit) exit_shots_.push_back(s.file);
    else shots_.emplace_back(frame_shown_at(s.when), s.file);
  }
  // Stable, so screenshots of the same frame are written in the order they were given.
  std::stable_sort(shots_.begin(), shots_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (!frames_dir_.empty()) std::filesystem::create_directories(frames_dir_);
}

bool Captures::wants(std::uint64_t n) const {
  return !frames_dir_.empty() || (next_ < shots_.size() && shots_[next_].first == n);
}

void Captures::frame(const pc::Frame& f) {
  // One frame can serve several entries: with shots at 5, 5 and 9, frame 5 writes two files and
  // next_ stops at the 9.
  for (; next_ < shots_.size() && shots_[next_].first <= f.number; ++next_)
    try_screenshot(f, shots_[next_].second);
  if (!frames_dir_.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(f.number));
    // Unlike a screenshot's, an exception from this write is not caught here and reaches the
    // caller.
    write_png(frames_dir_ + name, f.width, f.height, f.rgb);
  }
}

void Captures::finish(const pc::Frame& last) {
  for (; next_ < shots_.size(); ++next_)
    std::fprintf(stderr, "%s not written: the run ended before frame %llu\n", shots_[next_].second.c_str(),
                 static_cast<unsigned long long>(shots_[next_].first));
  for (const std::string& file : exit_shots_) try_screenshot(last, file);
}

}  // namespace host

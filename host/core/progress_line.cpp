#include "host/core/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace host {

namespace {
constexpr auto kEvery = std::chrono::milliseconds(250);
}

ProgressLine::ProgressLine(std::string file) : file_(std::move(file)), on_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::update(double seconds, std::uint64_t frames, std::uint64_t bytes, bool last) {
  if (!on_) return;
  auto now = std::chrono::steady_clock::now();
  if (!last && now < next_) return;
  next_ = now + kEvery;
  // \r and erase to the end of the line: the new figures replace the old
  std::fprintf(stderr, "\r\033[K%s: %.2f s, %llu frames, %.1f MB%s", file_.c_str(), seconds,
               static_cast<unsigned long long>(frames), double(bytes) / 1e6, last ? "\n" : "");
  std::fflush(stderr);
  shown_ = !last;
}

void ProgressLine::end() {
  if (shown_) std::fputc('\n', stderr);
  shown_ = false;
}

}  // namespace host

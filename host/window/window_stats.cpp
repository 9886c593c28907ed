/*
 * Writes a plain-text summary of a window run to standard error. print_window_stats takes figures
 * already gathered by the log, clock, sound output and window, converts their units and prints
 * them, passing each frame log through print_intervals for its timing spread. ms_since_launch
 * stands apart: it works out the process's age from Linux's /proc and the boot clock, and shares
 * no state with the printing.
 */
#include "host/window/window_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

#include "host/window/audio_out.h"
#include "host/window/real_time.h"
#include "host/window/window.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

void print_intervals(const char* what, const PresentLog::Times& times) {
  std::vector<double> gaps;
  // Only neighbours whose frame numbers differ by one make a gap: frames 7, 8, 10 give one
  // interval (7 to 8), so a skipped number doesn't pass for a long frame.
  for (std::size_t i = 1; i < times.size(); ++i)
    if (times[i].first == times[i - 1].first + 1)
      gaps.push_back(std::chrono::duration<double, std::milli>(times[i].second - times[i - 1].second).count());
  // Past here there is at least one gap, which the divisions, front() and size() - 1 below rely
  // on.
  if (gaps.empty()) return;
  std::sort(gaps.begin(), gaps.end());
  double sum = 0, squares = 0;
  for (double g : gaps) sum += g, squares += g * g;
  double mean = sum / double(gaps.size());
  // Needs the sorted order; the index is cut down, not interpolated: with 51 gaps, 0.01 picks
  // index 0 and 0.99 picks index 49.
  auto at = [&](double q) { return gaps[std::size_t(q * double(gaps.size() - 1))]; };
  std::fprintf(stderr, "%s: %zu, mean %.3f ms, min %.3f, max %.3f, 1st-99th percentile %.3f-%.3f, deviation %.3f ms\n",
               what, gaps.size(), mean, gaps.front(), gaps.back(), at(0.01), at(0.99),
               std::sqrt(std::max(0.0, squares / double(gaps.size()) - mean * mean)));
}

}  // namespace

double ms_since_launch() {
  // field 22 of /proc/self/stat: the start, in clock ticks since the boot
  std::FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return 0;
  // Zero-filled and read one byte short, so the text always ends in a null for strrchr and sscanf.
  char text[1024] = {};
  std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  const char* p = std::strrchr(text, ')');  // the command's name may hold spaces
  if (!p || n == 0) return 0;
  unsigned long long start = 0;
  // p + 2 steps over ") " to field 3; the 19 starred conversions skip fields 3 to 21 and don't
  // count, so success returns 1.
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu", &start) != 1)
    return 0;
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  // Both times count from the boot, suspended time included. At 100 ticks a second, a start of
  // 12345 is 123450 ms.
  return double(boot.tv_sec) * 1e3 + double(boot.tv_nsec) / 1e6 - double(start) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

void print_window_stats(const PresentLog& log, const RealTime& clock, AudioOut& audio, const Window& window) {
  std::fprintf(stderr, "frames shown: %zu, the first %.0f ms after the launch", log.shown.size(), log.first_shown_ms);
  Clock::time_point pulled = audio.first_pull();
  // A zero time point or an empty log leaves this clause out; a negative figure means sound came
  // before the first frame.
  if (pulled.time_since_epoch().count() && !log.shown.empty())
    std::fprintf(stderr, "; the sound device took its first sound %.0f ms after it",
                 std::chrono::duration<double, std::milli>(pulled - log.shown.front().second).count());
  std::fprintf(stderr, "\n");
  print_intervals("intervals between consecutive frames shown", log.shown);
  print_intervals("intervals between consecutive frames handed over by the machine", log.handed);
  RealTime::Figures fig = clock.figures();
  SoundQueue::Counts c = audio.queue().counts();
  std::fprintf(stderr,
               "sound queue at frame ends: mean %.1f ms, max %.1f ms, target %.1f ms; gaps %llu (%llu frames); "
               "dropped %llu frames; trims %llu; host stalls %llu; clock rate %.5f\n",
               fig.level_mean * 1e3, fig.level_max * 1e3, fig.target * 1e3, static_cast<unsigned long long>(c.gaps),
               static_cast<unsigned long long>(c.gap_frames), static_cast<unsigned long long>(c.dropped),
               static_cast<unsigned long long>(fig.trims), static_cast<unsigned long long>(fig.stalls), fig.rate);
  if (std::optional<PulseOut::Figures> server = audio.pulse_figures()) {
    const PulseOut::Figures& f = *server;
    std::fprintf(stderr, "server buffer: %.0f ms at the end, at most %.0f ms; the stream ran dry %llu times, nearly %llu\n",
                 f.buffer_ms, f.most_ms, static_cast<unsigned long long>(f.underflows),
                 static_cast<unsigned long long>(f.nearly_dry));
  }
  std::string seconds;
  // Levels are in seconds: 0.0314 prints as 31.
  for (double l : fig.level_by_second) seconds += " " + std::to_string(int(std::lround(l * 1e3)));
  std::fprintf(stderr, "sound queue, highest in each second (ms):%s\n", seconds.c_str());
  Window::Area a = window.area();
  std::fprintf(stderr, "picture: %dx%d at %d,%d in a %dx%d window, scaled by the %s\n", a.w, a.h, a.x, a.y,
               a.window_w, a.window_h, window.on_gpu() ? "renderer" : "CPU");
}

}  // namespace host

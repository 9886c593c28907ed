// The front ends: how fast a headless run goes, what the window's real-time mode costs
// while a program waits, and how long it takes from start to the first frame. The
// window's figures need a display: SDL_AUDIODRIVER=dummy xvfb-run -a -s -noreset bench_frontends
// (-noreset: a server that resets when the last window closes refuses the next one).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "bench/frontend_programs.h"
#include "host/core/front_ends.h"
#include "host/core/session.h"

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

host::Options run_for(double seconds, bool headless) {
  host::Options o;
  o.headless = headless;
  o.until = host::When{host::When::kSeconds, pc::Time(seconds * double(pc::kSecond)), 0};
  return o;
}

bool has_display() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Emulated seconds per host second, headless.
void headless_speed(benchmark::State& state, const pc::Program* p) {
  constexpr double kSeconds = 10;
  host::Options o = run_for(kSeconds, true);
  for (auto _ : state) host::run_headless(o, *p);
  state.counters["x real time"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(headless_speed, busy_screen_and_timer, &BusyScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(headless_speed, retrace_wait, &RetraceWait)->Unit(benchmark::kMillisecond);

double window_run_cpu(const pc::Program& p, double seconds) {
  double before = cpu_seconds();
  host::run_window(run_for(seconds, false), p);
  return cpu_seconds() - before;
}

// Host CPU per emulated second in the window, held to real time: a long run less a
// short one, so that opening the window does not count.
void window_cpu(benchmark::State& state, const pc::Program* p) {
  if (!has_display()) return state.SkipWithError("no display");
  constexpr double kShort = 1, kLong = 4;
  double cpu = 0;
  for (auto _ : state) cpu += window_run_cpu(*p, kLong) - window_run_cpu(*p, kShort);
  state.counters["% of a core"] = 100 * cpu / ((kLong - kShort) * double(state.iterations()));
}
BENCHMARK_CAPTURE(window_cpu, key_wait, &KeyWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(window_cpu, retrace_wait, &RetraceWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the front end's start to the first displayed frame (its moment is 12.7 ms of
// emulated time, which the window waits for in real time).
void first_frame(benchmark::State& state, bool headless) {
  if (!headless && !has_display()) return state.SkipWithError("no display");
  host::Options o;
  o.headless = headless;
  o.until = host::When{host::When::kFrame, 0, 1};
  for (auto _ : state) headless ? host::run_headless(o, KeyWait) : host::run_window(o, KeyWait);
}
BENCHMARK_CAPTURE(first_frame, headless, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(first_frame, window, false)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

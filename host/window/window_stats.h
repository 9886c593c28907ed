// What --stats tells of a window run: how evenly the frames came, the sound queue and
// the clock, and where the picture lay.
#pragma once
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace host {

class AudioOut;
class RealTime;
class Window;

// The host time each frame was shown, and the time the machine handed it over (its
// moment, as the machine's clock kept it).
struct PresentLog {
  using Times = std::vector<std::pair<std::uint64_t, std::chrono::steady_clock::time_point>>;
  Times shown, handed;
  double first_shown_ms = 0;  // the first frame's moment after the launch
};

// How long ago the process started, in ms (to 10 ms).
double ms_since_launch();

void print_window_stats(const PresentLog& log, const RealTime& clock, AudioOut& audio, const Window& window);

}  // namespace host

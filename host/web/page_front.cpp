/*
 * Runs a program with its picture, sound and timing tied to the page. The session drives the
 * machine, whose pace hook asks the PageClock how far it may go, while two callbacks hand frames
 * and sound blocks to the page. The hook and callbacks are set before run(), which returns the
 * status passed back.
 */
#include "host/web/page_front.h"

#include <cstdio>

#include "host/core/session.h"
#include "host/web/page.h"
#include "host/web/page_clock.h"
#include "pc/audio.h"
#include "pc/vga.h"

namespace host {

int run_page(const Options& o, const pc::Program& p) {
  Session s(o, p, page_clock_hundredths());
  pc::Machine& m = s.machine();
  PageClock clock(m);
  // The hook refers to the local clock, so it holds only while this function runs.
  m.pace = [&clock](pc::Time goal) { return clock.pace(goal); };
  const unsigned rate = m.config().sample_rate;
  s.present = [](pc::Frame& f) {
    page_show(double(f.number), double(f.time) / double(pc::kSecond), f.width, f.height, f.rgb.data());
  };
  s.play = [rate](const std::int16_t* lr, std::size_t frames) { page_sound(lr, frames, rate); };
  const int status = s.run();
  // the program's last screen stays, as DOS leaves it
  if (const std::optional<pc::Frame>& f = s.final_screen())
    page_show(double(f->number), double(f->time) / double(pc::kSecond), f->width, f->height, f->rgb.data());
  if (o.stats) {
    PageClock::Figures fig = clock.figures();
    std::fprintf(stderr, "page: sleeps %llu, host stalls %llu, sound trims %llu, clock rate %.5f\n",
                 static_cast<unsigned long long>(fig.sleeps), static_cast<unsigned long long>(fig.stalls),
                 static_cast<unsigned long long>(fig.trims), fig.rate);
  }
  return status;
}

}  // namespace host

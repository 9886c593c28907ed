#include "pc/vga.h"

#include "pc/bios_video.h"
#include "pc/machine.h"

namespace pc {

using namespace vga_beam;

Vga::Vga(Machine& m)
    : m_(m),
      frame_start_(m.sched.add([this] { frame_started(); })),
      display_end_(m.sched.add([this] { frame_displayed(); })),
      retrace_start_(m.sched.add([this] { retrace_started(); })) {}

void Vga::update_status(Time now) {
  if (now >= status_.from && now < status_.until) return;
  Status s = status_at(now);
  status_ = {now, s.until, s.value};
}

std::uint8_t Vga::in(std::uint16_t port, Time now) {
  if (port != 0x3DA) return 0xFF;
  attr.reset_flip_flop();
  update_status(now);
  return status_.value;
}

void Vga::start_frames() {
  Time now = m_.now();
  std::uint64_t n = beam_at(now).frame;
  scanning_ = {n, crtc.start_address(), crtc.preset_row_scan()};
  next_start_address_ = crtc.start_address();
  displayed_ = frame_end(n) <= now ? n : n - 1;
  auto next = [&](std::int64_t line) { return frame_line_time(frame_line_time(n, line) < now ? n + 1 : n, line); };
  frame_start_.at(next(0));
  display_end_.at(next(kDisplayLines));
  retrace_start_.at(next(kRetraceStart));
}

void Vga::frame_started() {
  scanning_ = {beam_at(m_.now()).frame, next_start_address_, crtc.preset_row_scan()};
  frame_start_.at(frame_line_time(scanning_.frame + 1, 0));
}

void Vga::frame_displayed() {
  displayed_ = scanning_.frame;
  display_end_.at(frame_end(displayed_ + 1));
  if (!on_frame) return;
  in_callback_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{in_callback_};
  on_frame(displayed_);
}

void Vga::retrace_started() {
  next_start_address_ = crtc.start_address();
  retrace_start_.at(frame_line_time(scanning_.frame + 1, kRetraceStart));
}

Vga::Latch Vga::shown() const {
  if (in_callback_) return scanning_;
  return {beam_at(m_.now()).frame, crtc.start_address(), crtc.preset_row_scan()};
}

Vga& install_vga(Machine& m) {
  auto dev = std::make_unique<Vga>(m);
  Vga& v = *dev;
  m.owned.push_back(std::move(dev));
  m.ports.map(0x3C0, 0x3C1, &v.attr);
  m.ports.map(0x3C6, 0x3C9, &v.dac);
  m.ports.map(0x3D4, 0x3D5, &v.crtc);
  m.ports.map(0x3DA, 0x3DA, &v);
  m.vga = &v;
  install_bios_video(m);
  v.start_frames();
  return v;
}

}  // namespace pc

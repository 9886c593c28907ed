/*
 * Follows the beam with three timers and records which registers each stretch of lines showed. A
 * write to a register group first passes registers_change, which may save the old registers as a
 * span; spans last through on_frame and are cleared at the next frame start. Each timer's handler
 * sets it again for the following frame, so start_frames is needed only to set them going.
 */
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

PortDevice* Vga::group(std::uint16_t port) {
  if (port == 0x3C0 || port == 0x3C1) return &attr;
  if (port >= 0x3C6 && port <= 0x3C9) return &dac;
  if (port == 0x3D4 || port == 0x3D5) return &crtc;
  return nullptr;
}

std::uint8_t Vga::in(std::uint16_t port, Time now) {
  if (port != 0x3DA) {
    PortDevice* g = group(port);
    return g ? g->in(port, now) : 0xFF;
  }
  attr.reset_flip_flop();
  return status_.at(now).value;
}

Time Vga::read_holds_until(std::uint16_t port, Time now) {
  if (port != 0x3DA) return now;
  return status_.at(now).until;
}

void Vga::out(std::uint16_t port, std::uint8_t value, Time now) {
  if (PortDevice* g = group(port)) {
    registers_change(now);
    g->out(port, value, now);
  }
}

void Vga::registers_change(Time now) {
  // Writes on line 0 or below the display take effect for the whole next frame; the
  // first write on a line keeps the registers the lines above it showed.
  if (now < note_from_) return;
  Beam b = beam_at(now);
  if (b.frame != scanning_.frame || b.line >= kDisplayLines) return;
  spans_.push_back({int(b.line), {dac, crtc, attr}});
  note_from_ = frame_line_time(b.frame, b.line + 1);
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
  spans_.clear();
  note_from_ = frame_line_time(scanning_.frame, 1);
  frame_start_.at(frame_line_time(scanning_.frame + 1, 0));
}

void Vga::frame_displayed() {
  displayed_ = scanning_.frame;
  note_from_ = kNever;  // until the next frame starts
  display_end_.at(frame_end(displayed_ + 1));
  if (!on_frame) return;
  in_callback_ = true;
  // Clears the flag even when on_frame throws; otherwise shown() would go on returning the latched
  // frame.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{in_callback_};
  on_frame(displayed_);
}

void Vga::retrace_started() {
  // Taken up at the next frame start; a start address written after this point waits one frame
  // longer.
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
  m.ports.map(0x3C0, 0x3C1, &v, "vga");
  m.ports.map(0x3C6, 0x3C9, &v, "vga");
  m.ports.map(0x3D4, 0x3D5, &v, "vga");
  m.ports.map(0x3DA, 0x3DA, &v, "vga");
  m.vga = &v;
  install_bios_video(m);
  // Comes after the video BIOS has set the mode, because it latches the CRTC's start address and
  // row scan.
  v.start_frames();
  return v;
}

}  // namespace pc

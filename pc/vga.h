// The VGA adapter: its register groups (DAC, CRT controller, attribute controller),
// input status register 1 at 0x3DA, the beam's frame timing and the picture it scans
// out of video memory. The start address is latched when vertical retrace starts and
// the preset row scan when a frame starts, so each frame shows the values a VGA would.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/ports.h"
#include "pc/scheduler.h"
#include "pc/vga_attr.h"
#include "pc/vga_crtc.h"
#include "pc/vga_dac.h"
#include "pc/vga_status.h"

namespace pc {

class Machine;

// One displayed picture. `rgb` is width x height x 3 bytes (720x400 in text mode,
// 320x200 in mode 13h); `raw` is the 80x25 text page from the start address (character,
// attribute) or, in mode 13h, the 64000 bytes at 0xA000 followed by the 768 DAC bytes.
struct Frame {
  std::uint64_t number = 0;
  Time time = 0;
  bool text_mode = true;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> raw;
};

class Vga : public PortDevice {
 public:
  static constexpr std::uint32_t kTextMemory = 0xB8000;      // 32 KiB, 16384 cells
  static constexpr std::uint32_t kGraphicsMemory = 0xA0000;  // 64 KiB
  static constexpr int kFontBytesPerGlyph = 32;

  explicit Vga(Machine& m);

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t, std::uint8_t, Time) override {}

  // Starts the beam's events: frame start (preset row scan latch), end of display
  // (on_frame), vertical retrace start (start address latch).
  void start_frames();

  // Called once per displayed frame at the end of its display (line 400).
  std::function<void(std::uint64_t number)> on_frame;
  // Inside on_frame: the frame just displayed; elsewhere: what the current state shows.
  Frame render() const;
  static Time frame_end(std::uint64_t n) { return vga_beam::frame_line_time(n, vga_beam::kDisplayLines); }
  std::uint64_t frames_displayed() const { return displayed_; }

  // What one displayed scan line shows: the address counter at its start (text cells,
  // or groups of four pixels in mode 13h) and the row scan counter.
  struct LineSource {
    std::uint16_t address;
    std::uint8_t row_scan;
    friend bool operator==(const LineSource&, const LineSource&) = default;
  };
  using LineSources = std::array<LineSource, vga_beam::kDisplayLines>;
  LineSources line_sources() const { return line_sources(shown()); }

  VgaDac dac;
  VgaCrtc crtc;
  VgaAttr attr;
  // The character generator (plane 2): 256 glyphs of 32 rows, one byte a row.
  std::array<std::uint8_t, 256 * kFontBytesPerGlyph> font{};

 private:
  struct Latch {
    std::uint64_t frame;
    std::uint16_t start_address;
    int preset_row_scan;
  };
  Latch shown() const;
  LineSources line_sources(const Latch& l) const;
  void render_text(Frame& f, const Latch& l) const;
  void render_graphics(Frame& f, const Latch& l) const;
  void update_status(Time now);
  void frame_started();
  void frame_displayed();
  void retrace_started();

  Machine& m_;
  Scheduler::Timer& frame_start_;
  Scheduler::Timer& display_end_;
  Scheduler::Timer& retrace_start_;
  struct {
    Time from = 0, until = 0;  // input status holds `value` from `from` until `until`
    std::uint8_t value = 0;
  } status_;
  std::uint16_t next_start_address_ = 0;  // latched at the last retrace start
  Latch scanning_{1, 0, 0};               // the frame being scanned
  std::uint64_t displayed_ = 0;
  bool in_callback_ = false;
};

// Maps the VGA's ports, installs the video BIOS (INT 10h, ROM fonts, INT 43h), sets
// mode 3 and starts the beam.
Vga& install_vga(Machine& m);

}  // namespace pc

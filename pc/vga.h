// The VGA adapter: its register groups (DAC, CRT controller, attribute controller),
// input status register 1 at 0x3DA, the beam's frame timing and the picture it scans
// out of video memory. The start address is latched when vertical retrace starts and
// the preset row scan when a frame starts, so each frame shows the values a VGA would.
// Each line shows the DAC, CRTC and attribute registers as they were when the beam
// drew it; video memory as it is at the end of the display.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/host_contract.h"
#include "pc/ports.h"
#include "pc/scheduler.h"
#include "pc/vga_attr.h"
#include "pc/vga_crtc.h"
#include "pc/vga_dac.h"
#include "pc/vga_status.h"

namespace pc {

class Machine;

// One displayed picture. `rgb` is width x height x 3 bytes (720x400 in text mode,
// 320x200 in mode 13h); `raw` is the 80x25 text page as shown (character, attribute; each
// row the one the beam shows halfway down its 16 lines, so a split's lower window is
// there) or, in mode 13h, the 64000 bytes at 0xA000 followed by the 768 DAC bytes.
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
  // Blinking characters and the cursor toggle every 16 frames; on in displayed frames 1-16.
  static constexpr std::uint64_t kBlinkFrames = 16;
  static constexpr bool blink_on(std::uint64_t frame) { return (frame - 1) / kBlinkFrames % 2 == 0; }

  explicit Vga(Machine& m);

  // Input status at 0x3DA; the register groups' ports pass through here on their way,
  // so that the beam knows on which line each write happened.
  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;
  // The input status holds until the beam moves on to its next change.
  Time read_holds_until(std::uint16_t port, Time now) override;

  // Starts the beam's events: frame start (preset row scan latch), end of display
  // (on_frame), vertical retrace start (start address latch).
  void start_frames();

  // Called once per displayed frame at the end of its display (line 400).
  FrameHook on_frame;  // pc/host_contract.h
  // Inside on_frame: the frame just displayed; elsewhere: what the current state shows.
  Frame render() const;
  // The same into `f`, whose buffers it reuses.
  void render(Frame& f) const;
  static Time frame_end(std::uint64_t n) { return vga_beam::frame_line_time(n, vga_beam::kDisplayLines); }
  std::uint64_t frames_displayed() const { return displayed_; }
  // The registers are about to change at `now`, through their ports or straight from
  // the video BIOS: the lines drawn so far keep what they showed.
  void registers_change(Time now);
  // The DAC, CRTC or attribute registers changed while the frame just displayed was
  // being drawn, so that its lines show different register states (inside on_frame).
  bool changed_mid_frame() const { return in_callback_ && !spans_.empty(); }

  // What one displayed scan line shows: the address counter at its start (text cells,
  // or groups of four pixels in mode 13h) and the row scan counter.
  struct LineSource {
    std::uint16_t address;
    std::uint8_t row_scan;
    friend bool operator==(const LineSource&, const LineSource&) = default;
  };
  using LineSources = std::array<LineSource, vga_beam::kDisplayLines>;
  LineSources line_sources() const;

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
  // The registers as they were for a stretch of lines.
  struct Registers {
    VgaDac dac;
    VgaCrtc crtc;
    VgaAttr attr;
  };
  // Before the first register write on `line` (0-399) of the frame being drawn, the
  // registers that the lines above it showed.
  struct Span {
    int line;
    Registers before;
  };
  using LineRegisters = std::array<const Registers*, vga_beam::kDisplayLines>;

  Latch shown() const;
  PortDevice* group(std::uint16_t port);
  LineRegisters line_registers(const Registers& current) const;
  LineSources line_sources(const Latch& l, const LineRegisters& regs) const;
  void render_text(Frame& f, const Latch& l, const LineRegisters& regs) const;
  void render_graphics(Frame& f, const Latch& l, const LineRegisters& regs) const;
  void frame_started();
  void frame_displayed();
  void retrace_started();

  Machine& m_;
  Scheduler::Timer& frame_start_;
  Scheduler::Timer& display_end_;
  Scheduler::Timer& retrace_start_;
  vga_beam::StatusScan status_;  // input status register 1
  std::uint16_t next_start_address_ = 0;  // latched at the last retrace start
  Latch scanning_{1, 0, 0};               // the frame being scanned
  std::uint64_t displayed_ = 0;
  bool in_callback_ = false;
  std::vector<Span> spans_;               // of the frame being scanned, in line order
  Time note_from_ = kNever;               // from when a write starts a span (kNever: not
                                          // before the next frame starts)
};

// Maps the VGA's ports, installs the video BIOS (INT 10h, ROM fonts, INT 43h), sets
// mode 3 and starts the beam.
Vga& install_vga(Machine& m);

}  // namespace pc

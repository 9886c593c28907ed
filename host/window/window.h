// The window: the displayed frames at 4:3 in the largest area the window has, sharp
// (SharpScaler's rule: every scan line and dot the same size to a device pixel),
// centred on black; full screen on request. With a GPU, SDL's renderer does the
// scaling in the same two steps (each pixel repeated by the factor rounded up into a
// texture, then a linear filter down to the area) and presents in step with the display; without one,
// the CPU scales straight into the window's surface and only the rows that changed
// are drawn and sent.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/window/row_scaler.h"
#include "pc/vga.h"

namespace host {

class Window {
 public:
  // Throws std::runtime_error when there is no display. A `scale` too large for the
  // screen is cut down to the largest that fits, said on stderr after `title`, the
  // scale named as `scale_named` gives it ("--scale=3", "FILE:LINE: scale = 3").
  Window(const std::string& title, int scale, const std::string& scale_named, bool fullscreen);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows `f`, drawing only what changed since the frame before, and leaves that frame
  // before in `f`.
  void present(pc::Frame& f);
  // Draws the last frame again (after the window was uncovered or resized).
  void redraw();
  // After the window manager moved, sized or framed the window: the window fits the
  // screen with its frame, and the picture the window's size.
  void changed();
  void toggle_fullscreen();
  void set_title(const std::string& title);
  // The last frame shown (number 0: none yet).
  const pc::Frame& last() const { return last_; }

  // Where the picture lies in the window, in device pixels.
  struct Area {
    int x, y, w, h;
    int window_w, window_h;
  };
  Area area() const { return area_; }
  bool on_gpu() const { return renderer_ != nullptr; }
  // The X server connection's file descriptor, readable when host events come; -1
  // where SDL does not run on X11.
  int event_fd() const;

 private:
  void release();
  void fit_frame();
  void set_fullscreen(bool on);
  void place_on_x(const SDL_Rect& r);
  void lay_out();
  void convert_rows(int y0, int y1);  // into pixels_
  void draw(int y0, int y1, bool whole);
  void draw_on_surface(int y0, int y1, bool whole);
  void draw_with_renderer(int y0, int y1);

  SDL_Window* window_ = nullptr;
  bool managed_ = true;    // a window manager places the window and grants full screen
  bool covering_ = false;  // full screen without one: the window covers the display
  SDL_Rect windowed_{};    // where it was before
  SDL_Rect usable_{};      // the screen's room for windows
  std::string name_;       // the program's, for messages
  bool framed_ = false;    // the manager's frame is known and the window fits with it
  SDL_Renderer* renderer_ = nullptr;  // null: the CPU draws on the window's surface
  SDL_Texture* source_ = nullptr;     // the frame as it is
  SDL_Texture* prescaled_ = nullptr;  // it repeated (linear filter from there)
  int prescale_x_ = 0, prescale_y_ = 0;
  SDL_Surface* surface_ = nullptr;
  PixelLayout layout_;  // the surface's
  RowScaler scaler_;
  Area area_{};
  pc::Frame last_;
  std::vector<std::uint32_t> pixels_;  // the frame as the renderer's texture takes it
};

}  // namespace host

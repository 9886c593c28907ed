// The window: the displayed frames at 4:3, scaled by whole steps when the window has
// room, centred on black; full screen on request.
#pragma once
#include <SDL.h>

#include "pc/vga.h"

namespace host {

class Window {
 public:
  // Throws std::runtime_error when there is no display.
  Window(const char* title, int scale, bool fullscreen);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void present(const pc::Frame& f);
  // Shows the last frame again (after the window was uncovered or resized).
  void redraw();
  void toggle_fullscreen();

 private:
  void release();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
};

}  // namespace host

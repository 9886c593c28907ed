#include "host/window.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

namespace {

// The 4:3 picture the text mode's 720 dots fill.
constexpr int kBaseWidth = 720, kBaseHeight = 540;

// Whether the renderer draws with OpenGL done in software (a virtual display, no GPU),
// where SDL's own software renderer costs a fraction of it.
bool on_software_gl(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || std::string_view(info.name).substr(0, 6) != "opengl") return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  auto get_string = reinterpret_cast<const unsigned char* (*)(unsigned)>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (!name) return false;
  std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("swrast") != n.npos;
}

}  // namespace

Window::Window(const char* title, int scale, bool fullscreen) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no display: ") + SDL_GetError());
  // SDL falls back to drawing nowhere when it finds no display; only on request is that one
  std::string_view driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("no display to open a window on (run with --headless to go without)");
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBaseWidth * scale,
                             kBaseHeight * scale, flags);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && on_software_gl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    std::string why = SDL_GetError();
    release();
    throw std::runtime_error("no display: " + why);
  }
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
}

Window::~Window() { release(); }

void Window::release() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr, renderer_ = nullptr, window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::present(const pc::Frame& f) {
  if (!texture_ || texture_w_ != f.width || texture_h_ != f.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
    if (!texture_) throw std::runtime_error(std::string("window: ") + SDL_GetError());
    texture_w_ = f.width, texture_h_ = f.height;
    // a 4:3 area whose width is the picture's, so whole steps of it fill the window
    SDL_RenderSetLogicalSize(renderer_, f.width, f.width * 3 / 4);
  }
  SDL_UpdateTexture(texture_, nullptr, f.rgb.data(), f.width * 3);
  redraw();
}

void Window::redraw() {
  if (!texture_) return;
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void Window::toggle_fullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace host

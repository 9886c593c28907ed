#include "host/window/window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace host {

namespace {

// The 4:3 picture the text mode's 720 dots fill, at --scale=1.
constexpr int kBaseWidth = 720, kBaseHeight = 540;

// Whether the renderer draws with OpenGL done in software (a virtual display, no GPU),
// where drawing on the window's surface costs a fraction of it.
bool on_software_gl(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0) return true;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::string_view(info.name).substr(0, 6) != "opengl") return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  auto get_string = reinterpret_cast<const unsigned char* (*)(unsigned)>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (!name) return false;
  std::string_view n(reinterpret_cast<const char*>(name));
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos || n.find("swrast") != n.npos;
}

// The largest whole multiple of the base size that fits `bounds`, at most `scale`.
int fitting_scale(int scale, const SDL_Rect& bounds) {
  int fits = std::min(bounds.w / kBaseWidth, bounds.h / kBaseHeight);
  return std::max(1, std::min(scale, fits));
}

// Whether a window manager runs on the window's X server (one that names itself on the
// root window, as every current one does). Off X, SDL's full screen is taken as granted.
bool window_manager_runs(SDL_Window* w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &left,
                                  &data) == Success &&
               type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  return found;
}

bool lanes_of_a_word(const SDL_PixelFormat* f) {
  auto lane = [](int shift) { return shift == 0 || shift == 8 || shift == 16; };
  return f->BytesPerPixel == 4 && lane(f->Rshift) && lane(f->Gshift) && lane(f->Bshift);
}

}  // namespace

Window::Window(const std::string& title, int scale, const std::string& scale_named, bool fullscreen) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no display: ") + SDL_GetError());
  // SDL falls back to drawing nowhere when it finds no display; only on request is that one
  std::string_view driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("no display to open a window on (run with --headless to go without)");
  }
  SDL_Rect bounds{0, 0, kBaseWidth * scale, kBaseHeight * scale};
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
    int fits = fitting_scale(scale, bounds);
    if (fits < scale)
      std::fprintf(stderr, "%s: %s is larger than the screen: the window opens at %d\n", title.c_str(),
                   scale_named.c_str(), fits);
    scale = fits;
  }
  int w = kBaseWidth * scale, h = kBaseHeight * scale;
  if (w > bounds.w || h > bounds.h) {  // a screen smaller than the base size: 4:3 inside it
    h = std::min(bounds.h, bounds.w * 3 / 4);
    w = h * 4 / 3;
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
  if (!window_) {
    std::string why = SDL_GetError();
    release();
    throw std::runtime_error("no display: " + why);
  }
  bool asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ && !asked && on_software_gl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (!renderer_) {
    // the surface in the X server's shared memory; not one SDL would draw through GL again
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_ || !lanes_of_a_word(surface_->format)) {  // an odd surface: SDL's own software renderer
      surface_ = nullptr;
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (!renderer_ && !surface_) {
    std::string why = SDL_GetError();
    release();
    throw std::runtime_error("no display: " + why);
  }
  if (surface_) layout_ = {surface_->format->Rshift, surface_->format->Gshift, surface_->format->Bshift};
  // placed once the renderer is made: an OpenGL one makes the X window anew
  name_ = title;
  managed_ = window_manager_runs(window_);
  usable_ = bounds;
  if (fullscreen) set_fullscreen(true);
  lay_out();
}

Window::~Window() { release(); }

void Window::release() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (source_) SDL_DestroyTexture(source_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  prescaled_ = source_ = nullptr, renderer_ = nullptr, window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::lay_out() {
  int ww = 0, wh = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &ww, &wh);
  else SDL_GetWindowSizeInPixels(window_, &ww, &wh);
  if (surface_) ww = surface_->w, wh = surface_->h;
  Fit fit = fit_4_3(ww, wh);
  area_ = {fit.x, fit.y, fit.width, fit.height, ww, wh};
  if (last_.width > 0 && surface_)
    scaler_.configure(last_.width, last_.height, std::max(fit.width, 1), std::max(fit.height, 1), layout_);
}

void Window::convert_rows(int y0, int y1) {
  const std::size_t w = std::size_t(last_.width);
  to_pixels(&last_.rgb[std::size_t(y0) * w * 3], std::size_t(y1 - y0) * w, {}, &pixels_[std::size_t(y0) * w]);
}

void Window::present(pc::Frame& f) {
  bool whole = f.width != last_.width || f.height != last_.height;
  int y0 = 0, y1 = f.height;
  if (!whole) {
    const std::size_t row = std::size_t(f.width) * 3;
    while (y0 < y1 && std::memcmp(&f.rgb[std::size_t(y0) * row], &last_.rgb[std::size_t(y0) * row], row) == 0) ++y0;
    while (y1 > y0 && std::memcmp(&f.rgb[std::size_t(y1 - 1) * row], &last_.rgb[std::size_t(y1 - 1) * row], row) == 0) --y1;
  }
  std::swap(last_, f);
  if (y0 >= y1 && !whole) return;  // the same picture: nothing to draw or send
  if (whole) {
    if (renderer_) pixels_.assign(std::size_t(last_.width) * std::size_t(last_.height), 0);
    if (source_) SDL_DestroyTexture(source_), source_ = nullptr;
    lay_out();
  }
  if (renderer_) convert_rows(y0, y1);
  draw(y0, y1, whole);
}

void Window::changed() {
  fit_frame();
  redraw();
}

void Window::redraw() {
  if (surface_) surface_ = SDL_GetWindowSurface(window_);
  lay_out();
  if (last_.width > 0) draw(0, last_.height, true);
}

void Window::draw(int y0, int y1, bool whole) {
  if (surface_) draw_on_surface(y0, y1, whole);
  else draw_with_renderer(y0, y1);
}

void Window::draw_on_surface(int y0, int y1, bool whole) {
  if (!surface_ || area_.w <= 0 || area_.h <= 0) return;
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  if (whole) {
    SDL_FillRect(surface_, nullptr, 0);
    y0 = 0, y1 = last_.height;
  }
  auto* origin = static_cast<std::uint8_t*>(surface_->pixels) + std::size_t(area_.y) * std::size_t(surface_->pitch) +
                 std::size_t(area_.x) * 4;
  auto [first, last] = scaler_.draw(last_.rgb.data(), y0, y1, reinterpret_cast<std::uint32_t*>(origin),
                                    std::size_t(surface_->pitch) / 4);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (first < last) {
    SDL_Rect rows{area_.x, area_.y + first, area_.w, last - first};
    SDL_UpdateWindowSurfaceRects(window_, &rows, 1);
  }
}

void Window::draw_with_renderer(int y0, int y1) {
  const int w = last_.width, h = last_.height;
  if (!source_) {
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!source_) throw std::runtime_error(std::string("window: ") + SDL_GetError());
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    y0 = 0, y1 = h;
  }
  SDL_Rect rows{0, y0, w, y1 - y0};
  if (y0 < y1) SDL_UpdateTexture(source_, &rows, &pixels_[std::size_t(y0) * std::size_t(w)], w * 4);
  // the shared rule's repeats up to at least the area's size, then the linear filter
  // down to it
  int px = SharpScaler::repeats(w, area_.w), py = SharpScaler::repeats(h, area_.h);
  if (SDL_RenderTargetSupported(renderer_) && (px != prescale_x_ || py != prescale_y_ || !prescaled_)) {
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w * px, h * py);
    if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
    prescale_x_ = px, prescale_y_ = py;
  }
  SDL_Texture* shown = source_;
  if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = prescaled_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect dst{area_.x, area_.y, area_.w, area_.h};
  SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void Window::fit_frame() {
  // the manager's frame around the window counts against the screen: a window whose
  // frame would not fit is made the largest 4:3 that does (the frame is known once the
  // manager has taken the window: its first events)
  if (framed_ || !managed_ || SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0) return;
  framed_ = true;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  Fit room = fit_4_3(usable_.w - left - right, usable_.h - top - bottom);
  if (w <= room.width && h <= room.height) return;
  std::fprintf(stderr, "%s: the window with its frame is larger than the screen: it opens at %dx%d\n", name_.c_str(),
               room.width, room.height);
  SDL_SetWindowSize(window_, room.width, room.height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Window::place_on_x(const SDL_Rect& r) {
  // straight to the server: SDL's own move is lost on a window no manager handles
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XMoveResizeWindow(info.info.x11.display, info.info.x11.window, r.x, r.y, unsigned(r.w), unsigned(r.h));
  XSync(info.info.x11.display, False);
}

void Window::set_fullscreen(bool on) {
  if (managed_) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  } else if (on != covering_) {
    // no manager grants a full screen (nor frames a window): the window covers the
    // display itself
    if (on) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_Rect screen{};
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen);
      place_on_x(screen);
      SDL_RaiseWindow(window_);
    } else {
      place_on_x(windowed_);
    }
    covering_ = on;
  }
  redraw();
}

void Window::toggle_fullscreen() {
  set_fullscreen(managed_ ? !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) : !covering_);
}

int Window::event_fd() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

}  // namespace host

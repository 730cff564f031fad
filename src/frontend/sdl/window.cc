#include "frontend/sdl/window.h"

#include <SDL.h>

#include <string_view>

#include "frontend/real_time/frame_pacer.h"
#include "frontend/real_time/real_time.h"
#include "frontend/run/messages.h"
#include "frontend/sdl/desktop.h"
#include "frontend/sdl/sdl_error.h"

namespace kn::frontend::sdl {
namespace {

// OpenGL drawn by the processor (Mesa's llvmpipe and softpipe, as under
// Xvfb or without a graphics driver) costs far more than drawing straight
// into the window's own pixels.
inline constexpr unsigned kGlRendererName = 0x1F01;  // GL_RENDERER
inline constexpr std::string_view kCpuRasterisers[] = {"llvmpipe", "softpipe", "swrast",
                                                       "Software Rasterizer"};
inline constexpr std::string_view kSoftwareDriver = "software";

bool DrawsOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (!std::string_view(info.name).starts_with("opengl")) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const unsigned char* name = get_string(kGlRendererName);
  if (name == nullptr) return false;
  std::string_view text(reinterpret_cast<const char*>(name));
  for (std::string_view rasteriser : kCpuRasterisers) {
    if (text.find(rasteriser) != std::string_view::npos) return true;
  }
  return false;
}

// The display the window is on, or the first, less its panels.
SDL_Rect UsableBounds(int display) {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) {
    return {0, 0, kPictureSize.width * kDefaultScale, kPictureSize.height * kDefaultScale};
  }
  return bounds;
}

SDL_Rect DisplayBounds(int display) {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display, &bounds) != 0) return UsableBounds(display);
  return bounds;
}

}  // namespace

Window::Window(const WindowSettings& settings)
    : scaling_(settings.scaling),
      // Not cleared: every line is drawn before it is shown, and clearing
      // would only touch pages the first frame then touches again.
      frame_(std::make_unique_for_overwrite<uint32_t[]>(kFramePixels)) {
  SDL_Rect usable = UsableBounds(0);
  int scale = InitialScale({usable.w, usable.h}, settings.scale);
  if (settings.scale > scale) {
    PrintMessage("--scale " + std::to_string(settings.scale) + " is larger than the screen (" +
                 std::to_string(usable.w) + "x" + std::to_string(usable.h) +
                 " to use); the window opens at scale " + std::to_string(scale));
  }
  windowed_width_ = kPictureSize.width * scale;
  windowed_height_ = kPictureSize.height * scale;
  // Hidden until its first frame.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             windowed_width_, windowed_height_, flags);
  if (window_ == nullptr) ThrowSdlError("cannot open the window");
  title_ = kWindowTitle;
  SDL_SetWindowMinimumSize(window_, kPictureSize.width / 4, kPictureSize.height / 4);
  window_manager_ = HasWindowManager(window_);
  black_underneath_ = PaintBackgroundBlack(window_);
  try {
    ChoosePresenter();
  } catch (const SdlError&) {
    SDL_DestroyWindow(window_);
    throw;
  }
  if (settings.fullscreen) SetFullscreen(true);
}

Window::~Window() {
  presenter_.reset();
  SDL_DestroyWindow(window_);
}

void Window::ChoosePresenter() {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool software = chosen != nullptr && std::string_view(chosen) == kSoftwareDriver;
  // A GPU's renderer where there may be a GPU, unless the person chose.
  if (!software && (chosen != nullptr || MayHaveGpu())) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr && chosen == nullptr && DrawsOnProcessor(renderer)) {
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (renderer != nullptr) {
      UseRenderer(renderer);
      return;
    }
  }
  // The window's own pixels, not SDL's OpenGL stand-in for them.
  bool hinted = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr;
  if (hinted) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (std::unique_ptr<SurfacePresenter> surface =
          SurfacePresenter::Make(window_, black_underneath_)) {
    presenter_ = std::move(surface);
    return;
  }
  // A display with no pixels of its own to give (Wayland's, say): any
  // renderer SDL has, the processor's at the last.
  if (hinted) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) ThrowSdlError("cannot draw in the window");
  UseRenderer(renderer);
}

void Window::UseRenderer(SDL_Renderer* renderer) {
  presenter_ = std::make_unique<TexturePresenter>(renderer, SDL_GetWindowPixelFormat(window_));
}

int64_t Window::refresh_ns() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
    return kDefaultRefreshNs;
  }
  return kNsPerSecond / mode.refresh_rate;
}

void Window::SetFullscreen(bool full) {
  if (full == fullscreen_) return;
  if (full) {
    SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
  }
  fullscreen_ = full;
  if (window_manager_) {
    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Some window managers give the windowed size back, some do not.
    if (!full) SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  } else if (full) {
    // No window manager to ask: the window covers the display itself.
    int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect bounds = DisplayBounds(display < 0 ? 0 : display);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
    SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
  }
  Invalidate();
}

void Window::ToggleFullscreen() {
  SetFullscreen(!fullscreen_);
}

void Window::ToggleScaling() {
  scaling_ = scaling_ == Scaling::kInteger ? Scaling::kFit : Scaling::kInteger;
  Invalidate();
}

void Window::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
}

void Window::Invalidate() {
  presenter_->Invalidate();
}

bool Window::ScreenChanged(const pc::Machine& machine) const {
  return changes_.Pending(machine);
}

bool Window::Present(const pc::Machine& machine, bool even_blank) {
  ScreenSize size = ScreenSizeOf(machine.vga());
  hardware::ScanLines lines = changes_.Take(machine);
  RenderPixels(machine, {frame_.get(), kFramePixels}, presenter_->layout(), lines);
  if (!shown_) {
    // The lines drawn before were blank, or the window would be shown.
    if (!even_blank && PaintedRows(frame_.get(), size, presenter_->layout().opaque, lines).none()) {
      return false;
    }
    Show();
  }
  presenter_->Present(frame_.get(), size, lines, scaling_);
  return true;
}

namespace {

int DropShowing(void* window_id, SDL_Event* event) {
  bool showing = event->type == SDL_WINDOWEVENT &&
                 event->window.windowID == *static_cast<uint32_t*>(window_id) &&
                 (event->window.event == SDL_WINDOWEVENT_SHOWN ||
                  event->window.event == SDL_WINDOWEVENT_EXPOSED);
  return showing ? 0 : 1;
}

}  // namespace

void Window::Show() {
  SDL_ShowWindow(window_);
  shown_ = true;
  // The frame drawn next covers what showing the window exposed: the
  // window need not be drawn again for it.
  SDL_PumpEvents();
  uint32_t id = SDL_GetWindowID(window_);
  SDL_FilterEvents(&DropShowing, &id);
}

}  // namespace kn::frontend::sdl

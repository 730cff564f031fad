// The window: the screen as the renderer draws it, shown as a 4:3 picture,
// crisp, in a resizable window that can go full screen. Only the scan lines
// that changed since the last frame are converted and sent on. The window
// stays hidden until its first frame, which it shows the moment it appears.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/render/render.h"
#include "frontend/render/screen_changes.h"
#include "frontend/sdl/picture_layout.h"
#include "frontend/sdl/presenter.h"
#include "pc/machine.h"

struct SDL_Window;
struct SDL_Renderer;

namespace kn::frontend::sdl {

inline constexpr char kWindowTitle[] = "KARTOLIN NOTES";

struct WindowSettings {
  int scale = 0;  // 0: the default for the screen
  bool fullscreen = false;
  Scaling scaling = Scaling::kInteger;
};

class Window {
 public:
  // Needs SDL's video initialised; throws SdlError. A scale larger than the
  // screen is brought down to the largest that fits, saying so.
  explicit Window(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether the screen has changed since the frame on show.
  bool ScreenChanged(const pc::Machine& machine) const;
  // Draws what changed of the machine's screen and shows it; the first
  // frame shows the window too. Unless `even_blank`, a first frame with
  // nothing on the screen is held back: returns whether a frame was shown.
  bool Present(const pc::Machine& machine, bool even_blank);
  // The next Present draws the whole window (shown again, resized).
  void Invalidate();
  // Whether the window shows: from the first frame on.
  bool shown() const { return shown_; }
  void ToggleFullscreen();
  void ToggleScaling();
  Scaling scaling() const { return scaling_; }
  void SetTitle(const std::string& title);

  // The display's refresh period, or 60 Hz's when it does not say.
  int64_t refresh_ns() const;
  SDL_Window* sdl_window() const { return window_; }

 private:
  void ChoosePresenter();
  void Show();
  void UseRenderer(SDL_Renderer* renderer);  // takes it
  void SetFullscreen(bool full);

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  bool window_manager_ = true;
  bool black_underneath_ = false;  // the display shows black where nothing is drawn
  bool shown_ = false;
  bool fullscreen_ = false;
  Scaling scaling_;
  int windowed_x_ = 0;  // where to come back to from full screen
  int windowed_y_ = 0;
  int windowed_width_ = 0;
  int windowed_height_ = 0;
  std::string title_;
  ScreenChanges changes_;
  // The screen at its own size, in the presenter's layout.
  static constexpr size_t kFramePixels = static_cast<size_t>(kMaxScreenWidth) * kMaxScreenHeight;
  std::unique_ptr<uint32_t[]> frame_;
};

}  // namespace kn::frontend::sdl

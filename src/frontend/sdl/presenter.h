// How the screen reaches the window's pixels. The window keeps the screen
// at its own size, in the pixel layout the presenter asks for, converting
// only the scan lines that changed; the presenter scales it into the window
// and sends on what it drew:
//   - SurfacePresenter: straight into the window's own pixels (SDL's window
//     surface), scaled by the processor, only the rows that changed, and
//     only those rows sent to the display. For a window without a GPU. Where
//     the display shows a new window black, its first frame is scaled and
//     sent only where the screen is not black: the rows that change it.
//   - TexturePresenter: through an SDL renderer, the GPU scaling a texture
//     whose changed rows alone are uploaded.
#pragma once

#include <SDL_pixels.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "frontend/render/render.h"
#include "frontend/sdl/picture_layout.h"
#include "frontend/sdl/picture_scaler.h"
#include "hardware/vga_changes.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace kn::frontend::sdl {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // The layout of the screen's pixels that Present takes.
  virtual PixelLayout layout() const = 0;
  // Shows `frame`, the screen at `size` in layout() with `size.width`
  // pixels a row, whose rows `changed` differ from the frame shown before.
  virtual void Present(const uint32_t* frame, ScreenSize size, const hardware::ScanLines& changed,
                       Scaling scaling) = 0;
  // The next Present draws the whole window, borders and all.
  virtual void Invalidate() = 0;
};

// The pixel layout of a 32-bit SDL pixel format with 8 bits a colour; none
// for any other.
std::optional<PixelLayout> LayoutOf(uint32_t sdl_format);

class SurfacePresenter : public Presenter {
 public:
  // Needs a window whose surface SDL gives in a 32-bit layout: see Make.
  // `black_underneath`: the display fills the window with black where
  // nothing has been drawn.
  static std::unique_ptr<SurfacePresenter> Make(SDL_Window* window, bool black_underneath);

  PixelLayout layout() const override { return layout_; }
  void Present(const uint32_t* frame, ScreenSize size, const hardware::ScanLines& changed,
               Scaling scaling) override;
  void Invalidate() override { whole_ = true; }

 private:
  SurfacePresenter(SDL_Window* window, PixelLayout layout, bool black_underneath)
      : window_(window), layout_(layout), onto_black_(black_underneath) {}

  SDL_Window* window_;
  PixelLayout layout_;
  bool onto_black_;                 // nothing drawn yet, and the window shows black
  SDL_Surface* surface_ = nullptr;  // the one drawn into last
  ScreenSize output_{0, 0};
  PictureRect rect_{0, 0, 0, 0};
  std::optional<PictureScaler> scaler_;
  bool whole_ = true;
};

class TexturePresenter : public Presenter {
 public:
  // Takes the renderer; throws SdlError when it cannot make its texture.
  explicit TexturePresenter(SDL_Renderer* renderer, uint32_t window_format);
  ~TexturePresenter() override;
  TexturePresenter(const TexturePresenter&) = delete;
  TexturePresenter& operator=(const TexturePresenter&) = delete;

  PixelLayout layout() const override { return layout_; }
  void Present(const uint32_t* frame, ScreenSize size, const hardware::ScanLines& changed,
               Scaling scaling) override;
  void Invalidate() override { whole_ = true; }

 private:
  void Upload(const uint32_t* frame, ScreenSize size, const hardware::ScanLines& rows);
  SDL_Texture* PrescaledTexture(int width, int height);
  void DrawBorders(ScreenSize output, PictureRect rect);

  SDL_Renderer* renderer_;
  uint32_t format_ = SDL_PIXELFORMAT_ARGB8888;
  PixelLayout layout_;
  SDL_Texture* frame_ = nullptr;      // the screen at its own size, in the top-left corner
  SDL_Texture* prescaled_ = nullptr;  // the frame with its pixels repeated, when needed
  int prescaled_width_ = 0;
  int prescaled_height_ = 0;
  bool targets_ = false;  // the renderer can draw into a texture
  bool whole_ = true;
};

}  // namespace kn::frontend::sdl

#include "frontend/sdl/presenter.h"

#include <SDL.h>

#include <bit>
#include <vector>

#include "frontend/sdl/sdl_error.h"

namespace kn::frontend::sdl {
namespace {

using hardware::ScanLines;

SDL_Rect ToSdl(PictureRect r) {
  return {r.x, r.y, r.width, r.height};
}

ScanLines AllRows(int height) {
  ScanLines rows;
  for (int y = 0; y < height; ++y) rows.set(static_cast<size_t>(y));
  return rows;
}

// The parts of the output round the picture: above, below, left, right.
std::vector<SDL_Rect> BorderRects(ScreenSize output, PictureRect rect) {
  std::vector<SDL_Rect> borders;
  auto add = [&borders](int x, int y, int w, int h) {
    if (w > 0 && h > 0) borders.push_back({x, y, w, h});
  };
  add(0, 0, output.width, rect.y);
  add(0, rect.y + rect.height, output.width, output.height - rect.y - rect.height);
  add(0, rect.y, rect.x, rect.height);
  add(rect.x + rect.width, rect.y, output.width - rect.x - rect.width, rect.height);
  return borders;
}

// The position of a mask's lowest bit, for a mask of 8 bits.
std::optional<int> ShiftOf(uint32_t mask) {
  if (mask == 0) return std::nullopt;
  int shift = std::countr_zero(mask);
  if ((mask >> shift) != 0xFF) return std::nullopt;
  return shift;
}

}  // namespace

std::optional<PixelLayout> LayoutOf(uint32_t sdl_format) {
  int bpp = 0;
  uint32_t r = 0, g = 0, b = 0, a = 0;
  if (SDL_PixelFormatEnumToMasks(sdl_format, &bpp, &r, &g, &b, &a) != SDL_TRUE || bpp != 32) {
    return std::nullopt;
  }
  std::optional<int> red = ShiftOf(r), green = ShiftOf(g), blue = ShiftOf(b);
  if (!red || !green || !blue) return std::nullopt;
  return PixelLayout{*red, *green, *blue, a};
}

std::unique_ptr<SurfacePresenter> SurfacePresenter::Make(SDL_Window* window,
                                                         bool black_underneath) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return nullptr;
  std::optional<PixelLayout> layout = LayoutOf(surface->format->format);
  if (!layout) return nullptr;
  return std::unique_ptr<SurfacePresenter>(new SurfacePresenter(window, *layout, black_underneath));
}

void SurfacePresenter::Present(const uint32_t* frame, ScreenSize size, const ScanLines& changed,
                               Scaling scaling) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;  // the window is being resized: drawn when it is back
  ScreenSize output{surface->w, surface->h};
  // A new surface (the window was resized) holds nothing yet.
  if (surface != surface_ || output != output_) whole_ = true;
  surface_ = surface;
  output_ = output;
  PictureRect rect = PictureRectIn(output, scaling);
  if (rect != rect_) whole_ = true;
  rect_ = rect;
  if (!scaler_ || scaler_->frame() != size ||
      scaler_->picture() != ScreenSize{rect.width, rect.height}) {
    scaler_.emplace(size, ScreenSize{rect.width, rect.height});
    whole_ = true;
  }

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const int pitch = surface->pitch / static_cast<int>(sizeof(uint32_t));
  uint32_t* picture =
      static_cast<uint32_t*>(surface->pixels) + static_cast<ptrdiff_t>(rect.y) * pitch + rect.x;
  // Onto the window's black the first frame draws and sends only what is
  // not black, as a later frame draws and sends only what changed. The rows
  // it leaves out of the surface are sent only once a whole frame has drawn
  // them.
  const bool onto_black = whole_ && onto_black_;
  const bool whole = whole_ && !onto_black;
  ScanLines rows = changed;
  if (onto_black) rows = PaintedRows(frame, size, layout_.opaque, AllRows(size.height));
  if (whole) rows = AllRows(size.height);
  std::vector<RowSpan> spans = scaler_->Scale(frame, size.width, rows, picture, pitch);
  if (whole) {
    // Only the border is cleared: the picture covers the rest.
    std::vector<SDL_Rect> borders = BorderRects(output, rect);
    SDL_FillRects(surface, borders.data(), static_cast<int>(borders.size()), 0);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  whole_ = false;
  onto_black_ = false;

  if (whole) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  if (spans.empty()) return;
  std::vector<SDL_Rect> areas;
  areas.reserve(spans.size());
  for (const RowSpan& span : spans) {
    areas.push_back({rect.x, rect.y + span.first, rect.width, span.last - span.first + 1});
  }
  SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
}

TexturePresenter::TexturePresenter(SDL_Renderer* renderer, uint32_t window_format)
    : renderer_(renderer) {
  // The window's own format when the renderer takes it: no conversion on
  // the way to the display.
  SDL_RendererInfo info;
  if (LayoutOf(window_format) && SDL_GetRendererInfo(renderer_, &info) == 0) {
    for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == window_format) format_ = window_format;
    }
  }
  layout_ = *LayoutOf(format_);
  targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  frame_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, kMaxScreenWidth,
                             kMaxScreenHeight);
  if (frame_ == nullptr) {
    SDL_DestroyRenderer(renderer_);
    ThrowSdlError("cannot make the screen's texture");
  }
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
}

TexturePresenter::~TexturePresenter() {
  if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
  SDL_DestroyTexture(frame_);
  SDL_DestroyRenderer(renderer_);
}

void TexturePresenter::Upload(const uint32_t* frame, ScreenSize size, const ScanLines& rows) {
  // Each run of changed rows in one update.
  for (int y = 0; y < size.height;) {
    if (!rows.test(static_cast<size_t>(y))) {
      ++y;
      continue;
    }
    int end = y;
    while (end < size.height && rows.test(static_cast<size_t>(end))) ++end;
    SDL_Rect area{0, y, size.width, end - y};
    SDL_UpdateTexture(frame_, &area, frame + static_cast<ptrdiff_t>(y) * size.width,
                      size.width * static_cast<int>(sizeof(uint32_t)));
    y = end;
  }
}

SDL_Texture* TexturePresenter::PrescaledTexture(int width, int height) {
  if (prescaled_ != nullptr && prescaled_width_ == width && prescaled_height_ == height) {
    return prescaled_;
  }
  if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
  prescaled_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, width, height);
  prescaled_width_ = prescaled_ != nullptr ? width : 0;
  prescaled_height_ = prescaled_ != nullptr ? height : 0;
  if (prescaled_ != nullptr) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  return prescaled_;
}

void TexturePresenter::DrawBorders(ScreenSize output, PictureRect rect) {
  std::vector<SDL_Rect> borders = BorderRects(output, rect);
  if (borders.empty()) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderFillRects(renderer_, borders.data(), static_cast<int>(borders.size()));
}

void TexturePresenter::Present(const uint32_t* frame, ScreenSize size, const ScanLines& changed,
                               Scaling scaling) {
  Upload(frame, size, whole_ ? AllRows(size.height) : changed);
  whole_ = false;

  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  if (width <= 0 || height <= 0) return;
  ScreenSize output{width, height};
  PictureRect rect = PictureRectIn(output, scaling);
  // A renderer's buffer holds nothing from one frame to the next: the
  // border is drawn each time, though never the picture's part of it.
  DrawBorders(output, rect);

  SDL_Rect source{0, 0, size.width, size.height};
  SDL_Rect target = ToSdl(rect);
  Prescale prescale = PrescaleFor(size, rect);
  SDL_Texture* prescaled = nullptr;
  if (!prescale.exact && targets_) {
    prescaled = PrescaledTexture(size.width * prescale.across, size.height * prescale.down);
  }
  if (prescaled == nullptr) {
    // A whole scale, or no way to draw into a texture: nearest neighbour.
    SDL_RenderCopy(renderer_, frame_, &source, &target);
  } else {
    SDL_SetRenderTarget(renderer_, prescaled);
    SDL_RenderCopy(renderer_, frame_, &source, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, prescaled, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace kn::frontend::sdl

// A cairo bitmap to draw the idle pictures into, read out as RGBA bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "orvelune/idle/idle_card.h"

namespace orvelune::idle {

class Canvas {
 public:
  Canvas(std::uint32_t width, std::uint32_t height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const { return cairo_ != nullptr; }
  cairo_t* cairo() const { return cairo_; }
  // The drawn pixels, not premultiplied, rows from the top; empty when
  // drawing failed.
  std::shared_ptr<RgbaImage> finish();

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cairo_ = nullptr;
};

}  // namespace orvelune::idle

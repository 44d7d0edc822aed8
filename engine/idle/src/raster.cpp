/*
 * Owns a cairo image surface with its context and converts the result to plain RGBA. If either
 * cannot be made, the context stays null, which ok() reports and finish() answers with an empty
 * pointer. Callers check ok() before they draw.
 */
#include "raster.h"

#include <cmath>
#include <limits>

namespace orvelune::idle {

Canvas::Canvas(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > std::uint32_t(std::numeric_limits<int>::max()) ||
      height > std::uint32_t(std::numeric_limits<int>::max())) {
    return;
  }
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
  cairo_ = cairo_create(surface_);
  // Cairo returns an error object instead of null, so it is released here and the pointer cleared
  // for ok().
  if (cairo_status(cairo_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cairo_);
    cairo_ = nullptr;
  }
}

Canvas::~Canvas() {
  if (cairo_ != nullptr) cairo_destroy(cairo_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

std::shared_ptr<RgbaImage> Canvas::finish() {
  // Cairo contexts keep their first error, so one check here covers the drawing calls made before.
  if (cairo_ == nullptr || cairo_status(cairo_) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Pending drawing has to reach the memory before the pixels are read directly.
  cairo_surface_flush(surface_);
  auto image = std::make_shared<RgbaImage>();
  image->width = std::uint32_t(cairo_image_surface_get_width(surface_));
  image->height = std::uint32_t(cairo_image_surface_get_height(surface_));
  image->pixels.resize(std::size_t(image->width) * image->height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const auto stride = std::size_t(cairo_image_surface_get_stride(surface_));
  std::uint8_t* out = image->pixels.data();
  for (std::uint32_t y = 0; y < image->height; ++y) {
    // Cairo keeps premultiplied 0xAARRGGBB words in native byte order.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (std::uint32_t x = 0; x < image->width; ++x, out += 4) {
      const std::uint32_t word = row[x];
      const std::uint32_t alpha = word >> 24;
      const auto straight = [alpha](std::uint32_t c) {
        // Undoes the premultiplication: a stored 64 at alpha 128 is 127.5, rounded to 128. Alpha 0
        // holds no colour and would divide by zero.
        return alpha == 0 ? std::uint8_t(0) : std::uint8_t(std::lround(double(c) * 255.0 / double(alpha)));
      };
      out[0] = straight(word >> 16 & 0xFF);
      out[1] = straight(word >> 8 & 0xFF);
      out[2] = straight(word & 0xFF);
      out[3] = std::uint8_t(alpha);
    }
  }
  return image;
}

}  // namespace orvelune::idle

// Where the preview's pictures end up: a widget of the application, or a
// test surface that keeps them. The surface tells its size, scale and
// whether its window can be seen, and receives every finished picture.
// Everything here happens on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace orvelune::preview {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PointSize {
  double width = 0;
  double height = 0;
  bool operator==(const PointSize&) const = default;
};

// The colour space the picture's values are meant in.
enum class ColorSpace : std::uint8_t { SRGB, Rec709 };

// One finished preview picture: BGRA8, rows from the top, alpha 255.
struct PresentedFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t bytesPerRow = 0;
  const std::uint8_t* bgra = nullptr;  // valid only during present()
  ColorSpace colorSpace = ColorSpace::SRGB;
};

class PreviewSurface {
 public:
  virtual ~PreviewSurface() = default;

  // Size in points (top-left origin) and pixels per point.
  virtual PointSize bounds() const = 0;
  virtual double scale() const = 0;
  // The window showing the surface exists, is not minimised and is at least
  // partly exposed.
  virtual bool windowVisible() const = 0;
  virtual void present(const PresentedFrame& frame) = 0;

  // The view showing the surface learns of size, scale and visibility
  // changes through this.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 protected:
  void changed() {
    if (onChange_) onChange_();
  }

 private:
  std::function<void()> onChange_;
};

}  // namespace orvelune::preview

// A host image as the engine reads and writes pixels: RGBA floats with the
// rows bottom-up. Float images are used in place; 8- and 16-bit images go
// through a float copy and are written back rounded and clamped.
#pragma once

#include <vector>

#include "orvelune/plugin/host_image.h"
#include "support/clips.h"

namespace orvelune::ofx {

// RGBA in 8, 16 or 32 bits.
bool isRenderable(const Image& image);
// One float channel.
bool isFloatAlpha(const Image& image);

class FloatPicture {
 public:
  // `read`: fill the copy from the image (not needed for an output).
  FloatPicture(Image& image, bool read);
  const gpu::HostImage& host() const { return host_; }
  // Puts a converted copy back into the image; nothing for float images.
  void writeBack();

 private:
  Image& image_;
  std::vector<float> copy_;
  gpu::HostImage host_;
};

}  // namespace orvelune::ofx

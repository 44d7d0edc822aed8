// Turns pictures of movies recorded rotated or mirrored upright, as the
// track's display matrix asks.
#pragma once

#include <cstdint>
#include <memory>

#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media {

// The a, b, c, d entries of a track's display matrix (translation ignored).
struct DisplayTransform {
  double a = 1, b = 0, c = 0, d = 1;
};

enum class Rotation { None, Clockwise90, Rotate180, CounterClockwise90 };

class OVLUprightConverter {
 public:
  // None when the transform is upright or not a quarter-turn rotation with
  // optional mirroring (entries must lie within 0.001 of integers).
  static std::unique_ptr<OVLUprightConverter> converterForTransform(const DisplayTransform& transform);
  // Rotates first, then flips in the rotated picture.
  OVLUprightConverter(Rotation rotation, bool flipHorizontal, bool flipVertical);

  Rotation rotation() const { return rotation_; }
  bool flipsHorizontally() const { return flipHorizontal_; }
  bool flipsVertically() const { return flipVertical_; }
  // A quarter turn: output width and height are the input's height and width.
  bool swapsDimensions() const { return rotation_ == Rotation::Clockwise90 || rotation_ == Rotation::CounterClockwise90; }

  // A new upright copy owned by the caller, with the input's colour tags;
  // none for a format that cannot be allocated or when memory runs out.
  PixelBufferRef copyUprightPixelBuffer(const PixelBuffer& input);

 private:
  Rotation rotation_;
  bool flipHorizontal_;
  bool flipVertical_;
  std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace orvelune::media

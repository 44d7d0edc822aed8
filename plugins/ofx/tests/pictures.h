// Pictures the tests make and compare.
#pragma once

#include <cmath>
#include <memory>

#include "test_host.h"

namespace orvelune::ofx::testing {

// Ramps and a checkerboard, so that row order and scale show.
inline std::shared_ptr<TestImage> madePicture(int width, int height, const char* depth = kOfxBitDepthFloat,
                                              int padding = 0, bool negativeRows = false) {
  auto image = std::make_shared<TestImage>(width, height, depth, kOfxImageComponentRGBA, padding, negativeRows);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image->put(x, y, 0, static_cast<float>(x) / width);
      image->put(x, y, 1, static_cast<float>(y) / height);
      image->put(x, y, 2, ((x / 8 + y / 8) % 2) ? 0.9f : 0.1f);
      image->put(x, y, 3, 1.0f);
    }
  }
  return image;
}

// The largest difference between two pictures of one size.
inline float largestDifference(const TestImage& a, const TestImage& b) {
  float largest = 0.0f;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      for (int c = 0; c < 4; ++c) largest = std::max(largest, std::fabs(a.at(x, y, c) - b.at(x, y, c)));
    }
  }
  return largest;
}

}  // namespace orvelune::ofx::testing

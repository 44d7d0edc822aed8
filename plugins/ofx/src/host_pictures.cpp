/*
 * Presents host images to the engine as RGBA floats and turns results back into the host's depth.
 * After rendering into an integer image's copy, writeBack must be called or the image stays
 * unchanged. Images should pass isRenderable first, because the conversions take four channels and
 * treat whatever is neither float nor 16-bit as 8-bit.
 */
#include "host_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvelune::ofx {

namespace {

bool isRgba(const Image& image) { return image.components() == kOfxImageComponentRGBA; }

bool isFloat(const Image& image) { return image.pixelDepth() == kOfxBitDepthFloat; }

template <class Channel>
void toFloats(const Image& image, std::vector<float>& out, float scale) {
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    // Host rows may be padded, so they are found by rowBytes; the copy is packed.
    const auto* row = reinterpret_cast<const Channel*>(static_cast<const unsigned char*>(image.data()) +
                                                       static_cast<std::int64_t>(y) * image.rowBytes());
    float* to = &out[static_cast<std::size_t>(y) * w * 4];
    for (int i = 0; i < w * 4; ++i) to[i] = static_cast<float>(row[i]) / scale;
  }
}

template <class Channel>
void fromFloats(const std::vector<float>& in, Image& image, float scale) {
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Channel*>(static_cast<unsigned char*>(image.data()) +
                                           static_cast<std::int64_t>(y) * image.rowBytes());
    const float* from = &in[static_cast<std::size_t>(y) * w * 4];
    for (int i = 0; i < w * 4; ++i) {
      // NaN would pass through clamp and make the cast undefined, so non-finite values, infinity
      // included, become 0.
      const float v = std::isfinite(from[i]) ? std::clamp(from[i], 0.0f, 1.0f) : 0.0f;
      // Adding 0.5 makes the cast round: at 8 bits 0.5 gives 128.0, hence 128, and 1.0 gives
      // 255.5, hence 255.
      row[i] = static_cast<Channel>(v * scale + 0.5f);
    }
  }
}

}  // namespace

bool isRenderable(const Image& image) {
  return isRgba(image) && (isFloat(image) || image.pixelDepth() == kOfxBitDepthShort ||
                           image.pixelDepth() == kOfxBitDepthByte);
}

bool isFloatAlpha(const Image& image) { return isFloat(image) && image.components() == kOfxImageComponentAlpha; }

FloatPicture::FloatPicture(Image& image, bool read) : image_(image) {
  host_.width = static_cast<std::uint32_t>(std::max(image.width(), 0));
  host_.height = static_cast<std::uint32_t>(std::max(image.height(), 0));
  host_.rowOrder = true;
  // host_ then points into the image itself, so the image must stay alive while host() is in use.
  if (isFloat(image)) {
    host_.data = image.data();
    host_.rowBytes = image.rowBytes();
    return;
  }
  copy_.assign(std::size_t{host_.width} * host_.height * 4, 0.0f);
  host_.data = copy_.data();
  // Four floats of 4 bytes a pixel: 1920 pixels make 30720-byte rows.
  host_.rowBytes = static_cast<std::int64_t>(host_.width) * 16;
  if (!read) return;
  if (image.pixelDepth() == kOfxBitDepthShort) {
    toFloats<std::uint16_t>(image, copy_, 65535.0f);
  } else {
    toFloats<std::uint8_t>(image, copy_, 255.0f);
  }
}

void FloatPicture::writeBack() {
  if (copy_.empty()) return;
  if (image_.pixelDepth() == kOfxBitDepthShort) {
    fromFloats<std::uint16_t>(copy_, image_, 65535.0f);
  } else {
    fromFloats<std::uint8_t>(copy_, image_, 255.0f);
  }
}

}  // namespace orvelune::ofx

// Brings decoded frames of any layout and colour space into x420 Rec. 709.
#pragma once

#include <memory>

#include "orvelune/media/pixel_buffer.h"

struct AVFrame;
struct SwsContext;

namespace orvelune::media::detail {

class X420Converter {
 public:
  X420Converter() = default;
  X420Converter(const X420Converter&) = delete;
  X420Converter& operator=(const X420Converter&) = delete;
  ~X420Converter();

  // None for a frame swscale cannot read or when memory runs out.
  PixelBufferRef convert(const AVFrame& frame);

 private:
  SwsContext* scaler_ = nullptr;
  std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace orvelune::media::detail

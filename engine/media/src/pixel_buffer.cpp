/*
 * Allocates picture memory as one aligned block holding one or two planes, and recycles such
 * blocks through a pool. The free functions describe each format's layout; allocate turns them
 * into offsets and strides, which the accessors read back. The pool hands a buffer out as a shared
 * reference whose deleter puts it on the idle list again. That list and its limit sit in a State
 * behind one mutex, reached by the deleter through a weak pointer, so a buffer may outlive its
 * pool.
 */
#include "orvelune/media/pixel_buffer.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace orvelune::media {
namespace {

constexpr std::size_t kRowAlignment = 64;

// Rounds up to a multiple of 64: a BGRA row of 1921 pixels, 7684 bytes, becomes 7744.
std::size_t alignUp(std::size_t value) { return (value + kRowAlignment - 1) / kRowAlignment * kRowAlignment; }

}  // namespace

int planeCount(PixelFormat format) {
  switch (format) {
    case PixelFormat::BGRA8:
    case PixelFormat::RGBA16Float:
    case PixelFormat::RGBA16:
      return 1;
    case PixelFormat::YCbCr420Video10:
      return 2;
  }
  // Zero planes marks a value outside the enum, and allocate refuses it.
  return 0;
}

int bytesPerPixel(PixelFormat format, int plane) {
  switch (format) {
    case PixelFormat::BGRA8:
      return 4;
    case PixelFormat::RGBA16Float:
    case PixelFormat::RGBA16:
      return 8;
    case PixelFormat::YCbCr420Video10:
      // Plane 0 has one 16-bit sample per pixel, plane 1 a pair of them.
      return plane == 0 ? 2 : 4;
  }
  return 0;
}

int planeWidth(PixelFormat format, int width, int plane) {
  // Rounded up so that an odd last column keeps its chroma: 1919 wide gives 960.
  return format == PixelFormat::YCbCr420Video10 && plane == 1 ? (width + 1) / 2 : width;
}

int planeHeight(PixelFormat format, int height, int plane) {
  return format == PixelFormat::YCbCr420Video10 && plane == 1 ? (height + 1) / 2 : height;
}

std::unique_ptr<PixelBuffer> PixelBuffer::allocate(PixelFormat format, int width, int height) {
  const int planes = media::planeCount(format);
  if (planes == 0 || width < 1 || height < 1 || width > kMaxPixelBufferDimension ||
      height > kMaxPixelBufferDimension) {
    return nullptr;
  }
  std::unique_ptr<PixelBuffer> buffer(new PixelBuffer());
  buffer->format_ = format;
  buffer->width_ = width;
  buffer->height_ = height;
  std::size_t total = 0;
  // Planes lie one after another. For 1920x1080 4:2:0, both strides are 3840, plane 1 starts at
  // 4147200 and the total is 6220800 bytes.
  for (int p = 0; p < planes; ++p) {
    buffer->offsets_[p] = total;
    buffer->strides_[p] = alignUp(std::size_t(media::planeWidth(format, width, p)) * bytesPerPixel(format, p));
    total += buffer->strides_[p] * std::size_t(media::planeHeight(format, height, p));
  }
  // aligned_alloc wants a size that is a multiple of the alignment; the total is, being a sum of
  // whole aligned rows. The memory is not cleared.
  buffer->storage_ = static_cast<std::uint8_t*>(std::aligned_alloc(kRowAlignment, total));
  if (buffer->storage_ == nullptr) return nullptr;
  return buffer;
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(PixelFormat format, int width, int height) {
  return allocate(format, width, height);
}

PixelBuffer::~PixelBuffer() { std::free(storage_); }

int PixelBuffer::planeCount() const { return media::planeCount(format_); }
int PixelBuffer::planeWidth(int plane) const { return media::planeWidth(format_, width_, plane); }
int PixelBuffer::planeHeight(int plane) const { return media::planeHeight(format_, height_, plane); }
std::size_t PixelBuffer::bytesPerRow(int plane) const { return strides_[plane]; }
std::uint8_t* PixelBuffer::planeData(int plane) { return storage_ + offsets_[plane]; }
const std::uint8_t* PixelBuffer::planeData(int plane) const { return storage_ + offsets_[plane]; }

struct PixelBufferPool::State {
  std::mutex mutex;
  std::vector<std::unique_ptr<PixelBuffer>> idle;
  std::size_t maxIdle = 0;
};

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(PixelFormat format, int width, int height,
                                                         std::size_t maxIdle) {
  // Checks the format and size once so that makeBuffer can only fail for memory.
  if (PixelBuffer::allocate(format, width, height) == nullptr) return nullptr;
  auto state = std::make_shared<State>();
  state->maxIdle = maxIdle;
  return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(format, width, height, std::move(state)));
}

PixelBufferPool::PixelBufferPool(PixelFormat format, int width, int height, std::shared_ptr<State> state)
    : format_(format), width_(width), height_(height), state_(std::move(state)) {}

PixelBufferPool::~PixelBufferPool() {
  // A deleter on another thread may already have locked its weak pointer and be waiting for this
  // mutex; the zero limit then makes it free its buffer.
  std::lock_guard lock(state_->mutex);
  state_->idle.clear();
  state_->maxIdle = 0;  // buffers still out are freed when they come back
}

std::size_t PixelBufferPool::idleCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->idle.size();
}

PixelBufferRef PixelBufferPool::makeBuffer() {
  std::unique_ptr<PixelBuffer> buffer;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->idle.empty()) {
      buffer = std::move(state_->idle.back());
      state_->idle.pop_back();
    }
  }
  // Allocates outside the lock, so other threads can take and return buffers meanwhile.
  if (buffer == nullptr) buffer = PixelBuffer::allocate(format_, width_, height_);
  if (buffer == nullptr) return nullptr;
  // A recycled buffer still carries its last user's tags, and its old pixels too, which are left
  // as they are.
  buffer->tags_ = ColorTags{};
  std::weak_ptr<State> home = state_;
  return PixelBufferRef(buffer.release(), [home](PixelBuffer* returned) {
    // Frees the buffer on every path that does not move it to the idle list: the pool gone, or the
    // list full.
    std::unique_ptr<PixelBuffer> owned(returned);
    if (auto state = home.lock()) {
      std::lock_guard lock(state->mutex);
      if (state->idle.size() < state->maxIdle) state->idle.push_back(std::move(owned));
    }
  });
}

}  // namespace orvelune::media

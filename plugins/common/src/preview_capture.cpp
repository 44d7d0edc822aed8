/*
 * Makes reduced copies of host images for the look browser, one at a time and with a minimum gap
 * between starts. A capture first claims the busy flag and notes the current generation, copies
 * the pixels without holding the mutex, then hands the result back under it. Clearing raises the
 * generation, so a copy begun earlier is dropped when it finishes.
 */
#include "orvelune/plugin/preview_capture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace orvelune::plugin {

namespace {

// The comparison in start() also refuses an equal gap, so 300,000,000 ns is the shortest that
// passes.
constexpr std::int64_t kCaptureInterval = 299'999'999;  // nanoseconds that must have passed

std::int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The short side of a very long, thin image could round to 0, so it is held at 1.
std::uint32_t scaledSide(std::uint32_t side, double scale) {
  return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(side * scale)));
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> lookPreviewSize(std::uint32_t width, std::uint32_t height) {
  // The 1u avoids a division by zero for an empty image, and the cap of 1.0 keeps small images at
  // their own size.
  const double scale = std::min(static_cast<double>(kLookPreviewEdge) / std::max({width, height, 1u}), 1.0);
  return {scaledSide(width, scale), scaledSide(height, scale)};
}

std::shared_ptr<const LookPreviewFrame> copyLookPreviewFrame(const gpu::HostImage& image, gpu::FrameClock clock,
                                                             std::shared_ptr<const AudioTrack> audio) {
  const std::uint32_t W = image.width, H = image.height;
  const std::int64_t stride = image.rowBytes;
  // A pixel is four 32-bit floats, 16 bytes. The stride may be negative when rows run backwards in
  // memory, hence the absolute value.
  if (!image.data || W == 0 || H == 0 || std::abs(stride) < std::int64_t{16} * W) return nullptr;
  auto frame = std::make_shared<LookPreviewFrame>();
  std::tie(frame->width, frame->height) = lookPreviewSize(W, H);
  frame->clock = clock;
  frame->audio = std::move(audio);
  const std::uint32_t w = frame->width, h = frame->height;
  frame->pixels.resize(std::size_t{w} * h * 4);
  for (std::uint32_t i = 0; i < h; ++i) {
    // Picks the nearest earlier source row in 64-bit arithmetic. For H = 1080 and h = 360, row 359
    // reads 1077, so the result stays below H.
    std::uint64_t r = std::uint64_t{i} * H / h;
    // With `rowOrder` set, rows are counted from the other end: output row 0 reads source row H -
    // 1.
    if (image.rowOrder) r = H - 1 - r;
    const auto* row = reinterpret_cast<const float*>(static_cast<const unsigned char*>(image.data) +
                                                     static_cast<std::int64_t>(r) * stride);
    float* out = &frame->pixels[std::size_t{i} * w * 4];
    // The division comes before the factor 4, so the offset falls on a whole pixel and not between
    // its channels.
    for (std::uint32_t j = 0; j < w; ++j) std::memcpy(out + std::size_t{j} * 4, row + std::uint64_t{j} * W / w * 4, 16);
  }
  return frame;
}

LookPreviewCapture::LookPreviewCapture(Clock clock)
    : state_(std::make_shared<State>()), clock_(clock ? std::move(clock) : Clock(monotonicNanoseconds)) {}

void LookPreviewCapture::setActive(bool active) {
  std::lock_guard guard(state_->mutex);
  state_->active = active;
}

// Resetting `lastStart` lifts the wait for the next capture. `busy` is left alone, as a running
// copy still has to finish.
void LookPreviewCapture::clear() {
  std::lock_guard guard(state_->mutex);
  state_->latestFrame.reset();
  ++state_->generation;
  state_->lastStart = 0;
}

std::shared_ptr<const LookPreviewFrame> LookPreviewCapture::latest() const {
  std::lock_guard guard(state_->mutex);
  return state_->latestFrame;
}

std::optional<std::uint64_t> LookPreviewCapture::start() {
  std::lock_guard guard(state_->mutex);
  const std::int64_t now = clock_();
  if (!state_->active || state_->busy || now - state_->lastStart <= kCaptureInterval) return std::nullopt;
  state_->busy = true;
  state_->lastStart = now;
  return state_->generation;
}

void LookPreviewCapture::captureHost(const gpu::HostImage& image, gpu::FrameClock clock,
                                     std::shared_ptr<const AudioTrack> audio) {
  const std::optional<std::uint64_t> generation = start();
  if (!generation) return;
  // finish() must follow every successful start(), even with a null frame, because nothing else
  // resets `busy`.
  state_->finish(copyLookPreviewFrame(image, clock, std::move(audio)), *generation);
}

void LookPreviewCapture::State::finish(std::shared_ptr<const LookPreviewFrame> frame, std::uint64_t of) {
  std::lock_guard guard(mutex);
  if (frame && of == generation) latestFrame = std::move(frame);
  busy = false;
}

}  // namespace orvelune::plugin

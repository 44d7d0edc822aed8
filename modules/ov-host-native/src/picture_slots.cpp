// The idle card, monitor channel captions, the picture thumbnails render
// over, and the control surface's sounds and haptics.
#include "ov_core/native_core.h"
#include "ov_host_native/native_host.h"

namespace ov_host_native {

using ov_host::HostError;
using ov_host::HostErrorKind;

HostResult<void> NativeHost::show_idle(const ov_host::IdleCard& card) {
  ov_idle_card_state state{};
  state.size = sizeof state;
  state.blink = card.blink ? 1 : 0;
  state.focus = static_cast<std::uint32_t>(card.focus);
  state.pressed = card.pressed ? 1 : 0;
  state.no_glitch = card.no_glitch ? 1 : 0;
  state.glitch = card.glitch;
  return check(api_.show_idle_card(host_, &state));
}

// Copies the engine's raster into a vector the caller owns. The engine's buffer is given back
// whether or not its length is right, and a wrong length is reported only after that.
HostResult<ov_host::ChannelRaster> NativeHost::channel_raster(std::uint32_t channel, std::string_view name) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ov_string raster{sizeof(ov_string), 0, nullptr, 0};
  if (auto made = check(api_.channel_raster(channel, name.data(), name.size(), &width, &height, &raster)); !made) {
    return ov_core::err(made.error());
  }
  // A good status without data still counts as a failure, and there is no buffer to free on this
  // path.
  if (raster.data == nullptr) return ov_core::err(HostError{HostErrorKind::Internal, ov_core::last_error(api_.core)});
  ov_host::ChannelRaster copy{width, height, {}};
  // Never read past what the engine handed out.
  const std::uint64_t expected = std::uint64_t(width) * height * 4;
  // For 64 x 16 the length must be exactly 64 * 16 * 4 = 4096 bytes. The width is widened to 64
  // bits before multiplying, so large sizes do not wrap at 32 bits and pass with a short buffer.
  if (raster.length == expected) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(raster.data);
    copy.pixels.assign(bytes, bytes + expected);
  }
  // Comes before the size test so that the error return below does not leak the buffer.
  api_.core.string_free(raster);
  // On a mismatch the vector was left empty, so its size differs from the expected one.
  if (copy.pixels.size() != expected) {
    return ov_core::err(HostError{HostErrorKind::Internal, "channel raster does not hold width x height RGBA pixels"});
  }
  return copy;
}

HostResult<void> NativeHost::set_thumbnail_source_png(std::span<const std::uint8_t> png) {
  return check(api_.set_thumbnail_source_png(host_, png.data(), png.size()));
}

HostResult<void> NativeHost::use_current_thumbnail_frame() { return check(api_.use_current_thumbnail_frame(host_)); }

HostResult<void> NativeHost::play_pcm(std::span<const float> samples) {
  // The size counts float samples, not bytes.
  return check(api_.feedback_play_pcm(samples.data(), samples.size(), 48000));
}

HostResult<void> NativeHost::haptic(std::uint8_t pattern) { return check(api_.feedback_haptic(pattern)); }

}  // namespace ov_host_native

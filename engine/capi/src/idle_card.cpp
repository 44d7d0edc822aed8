// The idle card of the preview and the caption raster of monitor channels.
#include <string_view>

#include "boundary.h"
#include "host.h"
#include "orvelune/idle/channel_raster.h"
#include "orvelune/idle/idle_card.h"

extern "C" {

// The host is tested here because this call goes through guarded, not withHost. The caller must
// fill in state->size, which is checked before the other members are read.
OV_CAPI_EXPORT ov_status ov_host_show_idle_card(ov_host_handle* host, const ov_idle_card_state* state) {
  using namespace orvelune;
  return capi::guarded([&]() -> ov_status {
    if (host == nullptr || state == nullptr) {
      return capi::fail(OV_STATUS_INVALID_ARGUMENT, "host or idle card state is NULL");
    }
    if (state->size < sizeof(ov_idle_card_state)) return capi::fail(OV_STATUS_INVALID_ARGUMENT, "idle card state is truncated");
    // A live renderer keeps its picture: the call succeeds without drawing the card.
    if (host->renderer->isLive()) return OV_STATUS_OK;
    // The flags count as set only at exactly 1; 0 and other values mean off. Focus and glitch pass
    // through unchanged.
    const idle::IdleCardState card{state->blink == 1, state->focus, state->pressed == 1, state->no_glitch == 1,
                                   state->glitch};
    const auto screen = idle::idleScreen(card);
    if (!screen) return capi::internalError("idle raster failed");
    host->renderer->showIdleImage(screen->width, screen->height, screen->pixels);
    return OV_STATUS_OK;
  });
}

// The three outputs are written together at the end, so a failure on the way leaves them
// untouched. The caller must set out_raster->size beforehand.
OV_CAPI_EXPORT ov_status ov_monitor_channel_raster(uint32_t channel, const char* name, uint64_t name_length,
                                                   uint32_t* out_width, uint32_t* out_height, ov_string* out_raster) {
  using namespace orvelune::capi;
  return guarded([&]() -> ov_status {
    if (out_width == nullptr || out_height == nullptr || out_raster == nullptr || out_raster->size < sizeof(ov_string) ||
        (name == nullptr && name_length > 0)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "channel raster requires writable outputs and UTF-8 name");
    }
    // A NULL name with length 0 is an empty caption; the pointer is not used in that case.
    const std::string_view text = name_length == 0 ? std::string_view() : std::string_view(name, std::size_t(name_length));
    if (!isUtf8(text)) return fail(OV_STATUS_INVALID_ARGUMENT, "channel name must be UTF-8");
    const auto raster = orvelune::idle::channelRaster(channel, text);
    if (raster == nullptr) return internalError("channel raster allocation failed");
    // The length is given explicitly, so zero bytes among the pixels do not end the string early.
    const ov_string bytes = ownedString(
        std::string_view(reinterpret_cast<const char*>(raster->pixels.data()), raster->pixels.size()));
    if (bytes.data == nullptr) return OV_STATUS_INTERNAL;
    *out_raster = bytes;
    *out_width = raster->width;
    *out_height = raster->height;
    return OV_STATUS_OK;
  });
}

}  // extern "C"

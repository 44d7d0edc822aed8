// The engine's callback records and facade notifications as the
// application's host events. The callbacks run on the main thread with a
// HostEventSender as their context; a closed queue drops what they send.
#pragma once

#include <optional>

#include "orvelune/ov_capi.h"
#include "ov_host/host_event.h"

namespace ov_host_native::events {

// Each answers nothing for a record that carries no event.
std::optional<ov_host::HostEvent> decode_frame_timed(const void* record);
std::optional<ov_host::HostEvent> decode_eval_event(const void* record);
std::optional<ov_host::HostEvent> decode_media_event(const void* record);
ov_host::HostEvent decode_first_drawable(const void* record);
std::optional<ov_host::HostEvent> decode_notification(const ov_media_notification* notification);

void on_frame_timed(void* sender, const void* record);
void on_eval_event(void* sender, const void* record);
void on_media_event(void* sender, const void* record);
void on_first_drawable(void* sender, const void* record);
void notify(void* sender, const ov_media_notification* notification);

}  // namespace ov_host_native::events

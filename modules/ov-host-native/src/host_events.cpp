/*
 * Turns what the engine hands to its callbacks into host events and sends them on. Each callback
 * passes its record to a decoder and the outcome to one send function, which drops an empty
 * result. Records are copied out before their fields are read, while notifications carry a JSON
 * text for the media readers. A record that does not fit is dropped silently, but a notification
 * that cannot be read becomes a media error event.
 */
#include "host_events.h"

#include <cstring>
#include <string_view>

#include "ov_host/media_documents.h"
#include "ov_host/output_documents.h"

namespace ov_host_native::events {

using ov_host::HostEvent;

namespace {

// Records begin with their size; a short one is not read past its end.
template <class Record>
std::optional<Record> copied(const void* record) {
  // The size is copied out bytewise, so the record need not be aligned. For a 24-byte Record, a
  // stated size of 16 is refused, and 32 is accepted with the last 8 bytes ignored.
  if (record == nullptr) return std::nullopt;
  std::uint32_t size = 0;
  std::memcpy(&size, record, sizeof size);
  if (size < sizeof(Record)) return std::nullopt;
  Record copy;
  std::memcpy(&copy, record, sizeof copy);
  return copy;
}

ov_host::MediaInfo media_info(const ov_media_info& info) {
  // A kind that is neither still nor movie stays None.
  ov_host::MediaKind kind = ov_host::MediaKind::None;
  if (info.kind == OV_MEDIA_STILL) kind = ov_host::MediaKind::Still;
  if (info.kind == OV_MEDIA_MOVIE) kind = ov_host::MediaKind::Movie;
  return {kind, info.width, info.height, info.hdr != 0, info.duration, info.frame_rate, info.generation};
}

template <class T>
HostEvent read_or_error(ov_host::media::ReadResult<T> read) {
  // The failure travels as an event, because a callback has no result to return it in.
  if (!read) return ov_host::event::MediaError{{ov_host::HostErrorKind::Internal, read.error()}};
  return std::move(read).value();
}

void send(void* sender, std::optional<HostEvent> event) {
  if (sender == nullptr || !event) return;
  // The cast is right only for the address of a HostEventSender, which is what the registrations
  // pass as context.
  static_cast<const ov_host::HostEventSender*>(sender)->send(std::move(*event));
}

}  // namespace

std::optional<HostEvent> decode_frame_timed(const void* record) {
  const auto timed = copied<ov_frame_timed>(record);
  if (!timed) return std::nullopt;
  // The two flags are separate bits, so both can be set on one frame.
  return ov_host::event::FrameTimed{timed->gpu_milliseconds, (timed->flags & OV_FRAME_LATEST) != 0,
                                    (timed->flags & OV_FRAME_DRAWN_SMALLER) != 0};
}

std::optional<HostEvent> decode_eval_event(const void* record) {
  const auto event = copied<ov_eval_event>(record);
  if (!event || event->kind != OV_EVAL_EVENT_KIND) return std::nullopt;
  return ov_host::EvalEvent{event->key, event->before_seconds, event->after_seconds};
}

std::optional<HostEvent> decode_media_event(const void* record) {
  const auto event = copied<ov_media_event>(record);
  // The range is tested before the cast below, so no number outside the known kinds becomes an
  // enum value.
  if (!event || event->kind < OV_MEDIA_EVENT_LOADED || event->kind > OV_MEDIA_EVENT_TICK) return std::nullopt;
  // The engine's numbering is one ahead of MediaEventKind: engine kind 2 becomes value 1.
  return ov_host::MediaEvent{static_cast<ov_host::MediaEventKind>(event->kind - 1), media_info(event->info),
                             event->time, event->playing != 0, event->seeking != 0, event->finished != 0};
}

// The engine reports the first picture without a record.
HostEvent decode_first_drawable(const void* record) {
  // An absent record still counts as an event here, unlike in the other decoders.
  if (record == nullptr) return ov_host::event::FirstDrawable{};
  std::uint32_t size = 0;
  std::memcpy(&size, record, sizeof size);
  std::uint64_t value = 0;
  // The value fills bytes 8 to 15, so a record of 16 bytes or more has it; a shorter one gives 0.
  if (size >= 16) std::memcpy(&value, static_cast<const unsigned char*>(record) + 8, sizeof value);
  return ov_host::event::FirstDrawable{value};
}

std::optional<HostEvent> decode_notification(const ov_media_notification* notification) {
  if (notification == nullptr) return std::nullopt;
  // Borrowed from the notification and read before this function returns.
  const ov_string& document = notification->document;
  const std::string_view text =
      document.data != nullptr ? std::string_view(document.data, document.length) : std::string_view();
  namespace media = ov_host::media;
  switch (notification->kind) {
    case OV_MEDIA_NOTIFICATION_AUDIO:
      return read_or_error(media::read_audio_event(text));
    case OV_MEDIA_NOTIFICATION_LIVE:
      return read_or_error(media::read_live_state(text));
    case OV_MEDIA_NOTIFICATION_OUTPUT:
      return read_or_error(media::read_output_state(text));
    case OV_MEDIA_NOTIFICATION_RECORDING:
      return read_or_error(media::read_recording_state(text));
    case OV_MEDIA_NOTIFICATION_SCREEN_SOURCES:
      return read_or_error(media::read_screen_sources(text));
    default:
      return ov_host::event::MediaError{{ov_host::HostErrorKind::Internal, "unknown native media event"}};
  }
}

void on_frame_timed(void* sender, const void* record) { send(sender, decode_frame_timed(record)); }
void on_eval_event(void* sender, const void* record) { send(sender, decode_eval_event(record)); }
void on_media_event(void* sender, const void* record) { send(sender, decode_media_event(record)); }
void on_first_drawable(void* sender, const void* record) { send(sender, decode_first_drawable(record)); }
void notify(void* sender, const ov_media_notification* notification) {
  send(sender, decode_notification(notification));
}

}  // namespace ov_host_native::events

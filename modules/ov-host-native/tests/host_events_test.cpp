// The engine's callback records and facade notifications as host events.
#include "host_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ov_host/media_documents.h"
#include "ov_host/output_documents.h"

namespace ov_host_native::events {
namespace {

using ov_host::HostEvent;
using ov_host::MediaEventKind;
using ov_host::MediaKind;

// Builds engine-style records and JSON notifications by hand and checks which host event, if any,
// the decoders make of them. Callback records go straight in as untyped pointers, and a null,
// short or unknown one is expected to decode to nothing, except that a null first-drawable record
// still yields an event. Notifications pair a kind with a document: a good document must give the
// same event as calling its reader directly, while an unknown kind or unreadable text must become
// a `MediaError`. The records and notifications borrow memory from the test's locals, so those
// have to outlive the decode call.
ov_media_event media_record(std::uint32_t kind, std::uint32_t media_kind) {
  ov_media_event record{};
  record.size = sizeof record;
  record.kind = kind;
  record.info = {sizeof(ov_media_info), media_kind, 64, 48, 1, {}, 2.5, 25, 9};
  record.time = 1.25;
  record.playing = 1;
  record.finished = 1;
  return record;
}

TEST(HostEvents, ListenerRecords) {
  // Flags of zero must decode like an event whose two booleans were left at their defaults, as the
  // first table row expects.
  const ov_frame_timed timed{sizeof(ov_frame_timed), 0, 3.5};
  ov_frame_timed short_timed = timed;
  // The memory behind this record is whole; just its declared size is cut to 8. The decoder
  // therefore has to judge by the size member before it reads the time.
  short_timed.size = 8;
  const ov_frame_timed latest{sizeof(ov_frame_timed), OV_FRAME_LATEST, 3.5};
  // Both flags are set here and one in `latest`, so the rows tell the two bits apart: latest alone
  // gives {3.5, true, false}, both give {3.5, true, true}.
  const ov_frame_timed smaller{sizeof(ov_frame_timed), OV_FRAME_LATEST | OV_FRAME_DRAWN_SMALLER, 3.5};
  const ov_eval_event eval{sizeof(ov_eval_event), OV_EVAL_EVENT_KIND, 42, 1.5, 2.5};
  ov_eval_event other_eval = eval;
  other_eval.kind = 2;

  const ov_host::MediaInfo movie{MediaKind::Movie, 64, 48, true, 2.5, 25, 9};
  // Builds the expected counterpart of `media_record`. The record sets playing and finished and
  // leaves the flag between them zeroed, hence true, false, true after the time 1.25.
  auto media = [&](MediaEventKind kind, MediaKind media_kind) {
    ov_host::MediaInfo info = movie;
    info.kind = media_kind;
    return HostEvent(ov_host::MediaEvent{kind, info, 1.25, true, false, true});
  };
  const auto loaded = media_record(OV_MEDIA_EVENT_LOADED, OV_MEDIA_MOVIE);
  const auto tick = media_record(OV_MEDIA_EVENT_TICK, OV_MEDIA_STILL);
  // An unknown media kind and an unknown event kind are treated differently. Media kind 3 keeps
  // the event and turns its kind into `None`, while event kinds 0 and 7 below drop the whole
  // record.
  const auto odd_media = media_record(OV_MEDIA_EVENT_SEEKED, 3);
  const auto kind_zero = media_record(0, OV_MEDIA_MOVIE);
  const auto kind_seven = media_record(7, OV_MEDIA_MOVIE);

  // The decoders share one signature, so a row can hold a plain function pointer and an untyped
  // record. Nothing checks that the two match, so a new row must pair a decoder with its own
  // record type.
  struct Case {
    const char* name;
    std::optional<HostEvent> (*decode)(const void*);
    const void* record;
    std::optional<HostEvent> event;
  };
  const Case cases[] = {
      {"frame timed", decode_frame_timed, &timed, ov_host::event::FrameTimed{3.5}},
      {"latest frame", decode_frame_timed, &latest, ov_host::event::FrameTimed{3.5, true, false}},
      {"frame drawn smaller", decode_frame_timed, &smaller, ov_host::event::FrameTimed{3.5, true, true}},
      {"no frame record", decode_frame_timed, nullptr, std::nullopt},
      {"short frame record", decode_frame_timed, &short_timed, std::nullopt},
      {"evaluation event", decode_eval_event, &eval, ov_host::EvalEvent{42, 1.5, 2.5}},
      {"other evaluation kind", decode_eval_event, &other_eval, std::nullopt},
      {"no evaluation record", decode_eval_event, nullptr, std::nullopt},
      {"movie loaded", decode_media_event, &loaded, media(MediaEventKind::Loaded, MediaKind::Movie)},
      {"still tick", decode_media_event, &tick, media(MediaEventKind::Tick, MediaKind::Still)},
      {"unknown media kind", decode_media_event, &odd_media, media(MediaEventKind::Seeked, MediaKind::None)},
      {"media event kind 0", decode_media_event, &kind_zero, std::nullopt},
      {"media event kind 7", decode_media_event, &kind_seven, std::nullopt},
      {"no media record", decode_media_event, nullptr, std::nullopt},
  };
  // Comparing optionals covers both outcomes in one line: an unexpected event fails a `nullopt`
  // row just as a lost event fails the others.
  for (const Case& c : cases) EXPECT_EQ(c.decode(c.record), c.event) << c.name;

  // The engine reports the first picture with no record at all.
  EXPECT_EQ(decode_first_drawable(nullptr), HostEvent(ov_host::event::FirstDrawable{0}));
  // Laid out by hand as two 32-bit members and one 64-bit member, 4 + 4 + 8 = 16 bytes, which is
  // the size it declares. The value 77 has to come back unchanged.
  const struct {
    std::uint32_t size, reserved;
    std::uint64_t value;
  } drawable{16, 0, 77};
  EXPECT_EQ(decode_first_drawable(&drawable), HostEvent(ov_host::event::FirstDrawable{77}));
}

constexpr std::string_view kAudio =
    R"({"source":"Movie","device_uid":null,"media_generation":3,"clock_seconds":3,"hit_generation":7,)"
    R"("hits_gated":false,"movie_ready":true,"movie_analyzing":false,)"
    R"("song":{"path":null,"ready":false,"duration":0,"time":0,"playing":false,)"
    R"("placement":{"start":0,"end":0,"offset":0,"in_render":false}},)"
    R"("levels":[0,0,0,0,0],"analysis":[0.5,0.25,120,0.75,1],)"
    R"("raw_slots":[0,0,0,0,0,0,0,0],"slots":[],"hits":[0.5,1.5]})";
constexpr std::string_view kLive =
    R"({"live":false,"window_stalled":false,"has_source_b":false,"source_a":null,"source_b":null,)"
    R"("width":0,"height":0,"is_hdr":false,"latency_ms":0,"latency_peak_ms":0,"arrival_ms":0,)"
    R"("latency_samples":0,"flip":false,"mirror":true,"ended":null,"source_b_ended":null})";
constexpr std::string_view kOutput =
    R"({"frame_share":{"enabled":true,"has_clients":false},)"
    R"("display":{"enabled":false,"screen_id":"0","active_screen_id":"0","fit":"Fill"},)"
    R"("ndi":{"enabled":false,"name":"Orvelune","connections":0,"on_program":true,"problem":null},)"
    R"("camera":{"enabled":false,"fit":"Stretch","device_found":false,"connected":false},)"
    R"("height":1080,"background_rendering":false})";
constexpr std::string_view kRecording =
    R"({"recording":true,"finishing":false,"seconds":1.5,"space_warning":null,"error":null,)"
    R"("path":"/videos/a.mov","dropped_frames":0})";

// Copies nothing: the record points at the document's bytes and gives their count, without relying
// on a terminator. The document must stay alive until the notification has been decoded.
ov_media_notification notification(std::uint32_t kind, std::string_view document) {
  return {sizeof(ov_media_notification), kind, {sizeof(ov_string), 0, document.data(), document.size()}};
}

HostEvent media_error(std::string message) {
  return ov_host::event::MediaError{{ov_host::HostErrorKind::Internal, std::move(message)}};
}

// The reader's own result, which the notification must carry.
template <class T>
HostEvent read(ov_host::media::ReadResult<T> read) {
  // A non-fatal check, because the fatal gtest macros can't be used in a function that returns a
  // value. On failure the placeholder event lets the table finish building, and the comparison
  // then fails as well.
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? HostEvent(std::move(read).value()) : HostEvent(ov_host::event::FirstDrawable{});
}

TEST(HostEvents, NotificationsBecomeTheirDocumentsEvents) {
  namespace media = ov_host::media;
  struct Case {
    std::uint32_t kind;
    std::string_view document;
    HostEvent event;
  };
  // The screen-sources row spells out its event instead of calling a reader. Its document has a
  // space at both ends, which must be accepted, and no `error` field, which must read as no error.
  // The last row's `{}` is valid JSON, so its error comes from kind 9 itself.
  const Case cases[] = {
      {OV_MEDIA_NOTIFICATION_AUDIO, kAudio, read(media::read_audio_event(kAudio))},
      {OV_MEDIA_NOTIFICATION_LIVE, kLive, read(media::read_live_state(kLive))},
      {OV_MEDIA_NOTIFICATION_OUTPUT, kOutput, read(media::read_output_state(kOutput))},
      {OV_MEDIA_NOTIFICATION_RECORDING, kRecording, read(media::read_recording_state(kRecording))},
      {OV_MEDIA_NOTIFICATION_SCREEN_SOURCES, R"( {"sources":[["Display","display:0","screen",""]]} )",
       ov_host::ScreenSourcesEvent{{{ov_host::LiveKind::Display, "display:0", "screen", ""}}, std::nullopt}},
      {9, "{}", media_error("unknown native media event")},
  };
  for (const Case& c : cases) {
    const ov_media_notification n = notification(c.kind, c.document);
    EXPECT_EQ(decode_notification(&n), c.event) << c.kind;
  }
  EXPECT_EQ(decode_notification(nullptr), std::nullopt);
}

TEST(HostEvents, UnreadableNotificationsBecomeMediaErrors) {
  std::string repeated_hits(kAudio);
  // Inserting at size - 1 lands just before the final brace, so the text ends in
  // `"hits":[0.5,1.5],"hits":[]}`. It is still well-formed JSON, which leaves the repeated key as
  // the sole reason to refuse it.
  repeated_hits.insert(repeated_hits.size() - 1, R"(,"hits":[])");
  struct Case {
    const char* name;
    std::uint32_t kind;
    std::string document;
    std::string message;
  };
  // The messages are fragments to search for. Those with a position stop after "column ", so
  // editing a document doesn't break its row. The second row shows that an `error` field doesn't
  // excuse leaving out `sources`.
  const Case cases[] = {
      {"hits twice", OV_MEDIA_NOTIFICATION_AUDIO, repeated_hits, "duplicate field `hits` at line 1 column "},
      {"no sources", OV_MEDIA_NOTIFICATION_SCREEN_SOURCES, R"({"error":"no X display"})",
       "missing field `sources` at line 1 column "},
      {"wrong type", OV_MEDIA_NOTIFICATION_RECORDING, R"({"recording":"yes"})", "invalid type"},
      {"trailing text", OV_MEDIA_NOTIFICATION_SCREEN_SOURCES, R"({"sources":[]} x)", "trailing characters"},
      {"not JSON", OV_MEDIA_NOTIFICATION_LIVE, "{\"live\":", "EOF"},
      {"empty document", OV_MEDIA_NOTIFICATION_OUTPUT, "", "EOF"},
  };
  for (const Case& c : cases) {
    const ov_media_notification n = notification(c.kind, c.document);
    const auto event = decode_notification(&n);
    // Has to be fatal, since the next statement dereferences the optional. The same goes for the
    // null check on `error` before its members are read.
    ASSERT_TRUE(event) << c.name;
    const auto* error = std::get_if<ov_host::event::MediaError>(&*event);
    ASSERT_NE(error, nullptr) << c.name;
    EXPECT_EQ(error->error.kind, ov_host::HostErrorKind::Internal) << c.name;
    EXPECT_NE(error->error.message.find(c.message), std::string::npos) << c.name << ": " << error->error.message;
  }

  // A document without bytes reads as an empty one.
  const ov_media_notification empty{sizeof(ov_media_notification), OV_MEDIA_NOTIFICATION_LIVE,
                                    {sizeof(ov_string), 0, nullptr, 5}};
  EXPECT_TRUE(std::holds_alternative<ov_host::event::MediaError>(*decode_notification(&empty)));
}

}  // namespace
}  // namespace ov_host_native::events

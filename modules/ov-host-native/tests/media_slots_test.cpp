// The media, transport, still, idle-card, thumbnail-source and feedback
// operations against the recording engine: what reaches the engine and how
// its answers come back.
#include <gtest/gtest.h>

#include <functional>

#include "host_on_recording_engine.h"

namespace ov_host_native::testing {
namespace {

using ov_host::HostError;
using ov_host::HostErrorKind;
using ov_host::MediaInfo;
using ov_host::MediaKind;

using MediaSlotsTest = HostOnRecordingEngine;

// Drives a host made over the recording engine and compares what the engine noted down with what
// the caller passed. The fixture creates the host and clears the call list before each test, so
// the lists start empty. Tests steer the answers through the engine's members: `statuses` makes a
// named call fail, while others change the media kind or the raster. Results are then checked for
// the translated error or the copied values. The path holds a two-byte UTF-8 character and spaces,
// so any re-encoding or splitting on the way would show.
const std::filesystem::path kPath = "/clips/caf\xc3\xa9 take 2.mov";

TEST_F(MediaSlotsTest, EachOperationPassesItsArguments) {
  struct Case {
    const char* name;
    std::function<bool(NativeHost&)> run;
    // The full list in order, not a subset: an extra engine call fails the row as surely as an
    // absent one.
    std::vector<std::string> calls;
    std::function<void(const RecordingEngine&)> expect;
  };
  // Loading is the one operation here that makes two engine calls, because the host asks for the
  // media info right after the load.
  const Case cases[] = {
      {"load", [](NativeHost& h) { return bool(h.load_media(kPath)); }, {"load_media", "media_info"},
       [](const RecordingEngine& e) { EXPECT_EQ(e.path, kPath.native()); }},
      {"asset", [](NativeHost& h) { return bool(h.validate_session_asset(kPath, true)); }, {"validate_session_asset"},
       [](const RecordingEngine& e) {
         EXPECT_EQ(e.path, kPath.native());
         EXPECT_TRUE(e.flag);
       }},
      {"clear", [](NativeHost& h) { return bool(h.clear_media()); }, {"clear_media"}, nullptr},
      {"play", [](NativeHost& h) { return bool(h.play()); }, {"transport_play"}, nullptr},
      {"pause", [](NativeHost& h) { return bool(h.pause()); }, {"transport_pause"}, nullptr},
      {"seek", [](NativeHost& h) { return bool(h.seek(1.75)); }, {"transport_seek"},
       [](const RecordingEngine& e) { EXPECT_EQ(e.seconds, 1.75); }},
      {"step back", [](NativeHost& h) { return bool(h.step_frames(-3)); }, {"transport_step"},
       [](const RecordingEngine& e) { EXPECT_EQ(e.frames, -3); }},
      {"original", [](NativeHost& h) { return bool(h.set_shows_original(true)); }, {"set_shows_original"},
       [](const RecordingEngine& e) { EXPECT_TRUE(e.flag); }},
      {"still", [](NativeHost& h) { return bool(h.export_still("/out/a b.png", true)); }, {"export_still"},
       [](const RecordingEngine& e) {
         EXPECT_EQ(e.path, "/out/a b.png");
         EXPECT_TRUE(e.flag);
       }},
      {"thumbnail png",
       [](NativeHost& h) {
         // The trailing zero byte is deliberate data. The bytes must travel with their count,
         // since treating them as a C string would lose the fifth.
         const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0};
         return bool(h.set_thumbnail_source_png(png));
       },
       {"set_thumbnail_source_png"},
       [](const RecordingEngine& e) { EXPECT_EQ(e.png, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0})); }},
      {"current frame", [](NativeHost& h) { return bool(h.use_current_thumbnail_frame()); },
       {"use_current_thumbnail_frame"}, nullptr},
      {"idle card",
       [](NativeHost& h) {
         return bool(h.show_idle({3, ov_host::IdleCard::Focus::InstallPlugins, true, true, false}));
       },
       {"show_idle_card"},
       [](const RecordingEngine& e) {
         // The record must declare its own size, 20 bytes, besides carrying the fields. Of the
         // three booleans just the last is false, so mixing it up with a neighbour would fail.
         EXPECT_EQ(e.idle_card.size, 20u);
         EXPECT_EQ(e.idle_card.glitch, 3u);
         EXPECT_EQ(e.idle_card.focus, OV_IDLE_FOCUS_INSTALL_PLUGINS);
         EXPECT_EQ(e.idle_card.blink, 1);
         EXPECT_EQ(e.idle_card.pressed, 1);
         EXPECT_EQ(e.idle_card.no_glitch, 0);
       }},
      {"sound",
       [](NativeHost& h) {
         const float samples[] = {0.5f, -0.25f, 0};
         return bool(h.play_pcm(samples));
       },
       {"feedback_play_pcm"},
       [](const RecordingEngine& e) {
         EXPECT_EQ(e.samples, (std::vector<float>{0.5f, -0.25f, 0}));
         // The caller passes samples alone; the host supplies the rate of 48000.
         EXPECT_EQ(e.sample_rate, 48000);
       }},
      {"haptic", [](NativeHost& h) { return bool(h.haptic(2)); }, {"feedback_haptic"},
       [](const RecordingEngine& e) { EXPECT_EQ(e.pattern, 2u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine is shared by the rows, so the list is emptied first; otherwise the second row
    // would also see the calls of `load`.
    engine.calls.clear();
    EXPECT_TRUE(c.run(*host));
    EXPECT_EQ(engine.calls, c.calls);
    // Rows without arguments to check hold an empty function, and calling an empty `std::function`
    // throws.
    if (c.expect) c.expect(engine);
  }
}

TEST_F(MediaSlotsTest, RefusalsCarryTheEngineStatusAndMessage) {
  // The name is the engine call that is made to fail, not the host method: `play_pcm` is refused
  // through `feedback_play_pcm`. The empty PNG and empty sample rows also show that empty input
  // still gets as far as the engine.
  const std::pair<const char*, std::function<HostError(NativeHost&)>> cases[] = {
      {"load_media", [](NativeHost& h) { return h.load_media(kPath).error(); }},
      {"media_info", [](NativeHost& h) { return h.media_info().error(); }},
      {"clear_media", [](NativeHost& h) { return h.clear_media().error(); }},
      {"validate_session_asset", [](NativeHost& h) { return h.validate_session_asset(kPath, false).error(); }},
      {"transport_play", [](NativeHost& h) { return h.play().error(); }},
      {"transport_pause", [](NativeHost& h) { return h.pause().error(); }},
      {"transport_seek", [](NativeHost& h) { return h.seek(0).error(); }},
      {"transport_step", [](NativeHost& h) { return h.step_frames(1).error(); }},
      {"transport_state", [](NativeHost& h) { return h.transport_state().error(); }},
      {"set_shows_original", [](NativeHost& h) { return h.set_shows_original(false).error(); }},
      {"export_still", [](NativeHost& h) { return h.export_still(kPath, false).error(); }},
      {"set_thumbnail_source_png", [](NativeHost& h) { return h.set_thumbnail_source_png({}).error(); }},
      {"use_current_thumbnail_frame", [](NativeHost& h) { return h.use_current_thumbnail_frame().error(); }},
      {"show_idle_card", [](NativeHost& h) { return h.show_idle(ov_host::IdleCard::resting()).error(); }},
      {"channel_raster", [](NativeHost& h) { return h.channel_raster(1, "x").error(); }},
      {"feedback_play_pcm", [](NativeHost& h) { return h.play_pcm({}).error(); }},
      {"feedback_haptic", [](NativeHost& h) { return h.haptic(0).error(); }},
  };
  for (const auto& [call, run] : cases) {
    SCOPED_TRACE(call);
    // Assigning replaces the previous row's entry, so one call is set to fail at a time.
    engine.statuses = {{call, OV_STATUS_UNAVAILABLE}};
    EXPECT_EQ(run(*host), (HostError{HostErrorKind::Unavailable, "the engine says no"}));
  }
}

TEST_F(MediaSlotsTest, MediaInfoCopiesTheRecordAndNamesItsKind) {
  EXPECT_EQ(host->media_info().value(), (MediaInfo{MediaKind::Movie, 64, 48, true, 2.5, 25, 9}));
  // The first pair is spelled out to give the list its element type; the braced entries after it
  // convert to that type. An unknown kind such as 7 must read as `None` and not as an error.
  for (const auto& [kind, expected] : {std::pair{OV_MEDIA_NONE, MediaKind::None}, {OV_MEDIA_STILL, MediaKind::Still},
                                       {OV_MEDIA_MOVIE, MediaKind::Movie}, {7u, MediaKind::None}}) {
    engine.media.kind = kind;
    EXPECT_EQ(host->media_info()->kind, expected) << kind;
  }
}

TEST_F(MediaSlotsTest, ALoadWhoseInfoCannotBeReadReturnsThatError) {
  engine.statuses = {{"media_info", OV_STATUS_INTERNAL}};
  EXPECT_EQ(host->load_media(kPath).error(), (HostError{HostErrorKind::Internal, "the engine says no"}));
  // Both calls were made, so an error from `load_media` doesn't by itself mean that the engine
  // refused the load.
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"load_media", "media_info"}));
}

TEST_F(MediaSlotsTest, TheTransportStateIsAbsentWithoutAMovie) {
  EXPECT_EQ(host->transport_state().value(), (ov_host::TransportState{1.25, 2.5, 25, true, false}));
  // `NOT_FOUND` is an answer here, not a failure: the result succeeds and holds an empty optional.
  // Other statuses stay errors, as `UNAVAILABLE` does in the refusal table.
  engine.statuses = {{"transport_state", OV_STATUS_NOT_FOUND}};
  const auto absent = host->transport_state();
  // Two layers are checked in turn. This tests the result, and the next line tests the optional
  // inside it, which may be reached only if the result succeeded.
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
}

TEST_F(MediaSlotsTest, AChannelRasterIsCopiedAndReleased) {
  const auto raster = host->channel_raster(7, "Tape deck");
  ASSERT_TRUE(raster) << raster.error().message;
  EXPECT_EQ(engine.channel, 7u);
  EXPECT_EQ(engine.path, "Tape deck");
  EXPECT_EQ(raster->width, 2u);
  EXPECT_EQ(raster->height, 1u);
  // Two pixels by one at four bytes each make 8 bytes. They are read after the engine's buffer was
  // released, so the raster must own a copy.
  EXPECT_EQ(std::string(raster->pixels.begin(), raster->pixels.end()), "RGBAergb");
  EXPECT_EQ(engine.count("string_free"), 1u);

  // With no data to return, the host reports an internal error that carries the engine's current
  // message.
  engine.raster_without_data = true;
  engine.message = "raster refused";
  EXPECT_EQ(host->channel_raster(7, "").error(), (HostError{HostErrorKind::Internal, "raster refused"}));

  // A record shorter than its dimensions say is refused, not over-read.
  engine.raster_without_data = false;
  // Width 2 and height 2 call for 2 * 2 * 4 = 16 bytes, twice what the 2 by 1 raster above needed.
  engine.raster_height = 2;
  engine.calls.clear();
  EXPECT_EQ(host->channel_raster(7, "x").error().kind, HostErrorKind::Internal);
  // The refusal path has to release the engine's buffer too, exactly once. The call list was
  // cleared above so that the first raster's release isn't counted.
  EXPECT_EQ(engine.count("string_free"), 1u);
}

}  // namespace
}  // namespace ov_host_native::testing

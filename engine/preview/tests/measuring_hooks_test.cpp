// The preview's measuring hooks: presentation statistics and the capture
// of presented pictures (test builds only).
#ifdef ORVELUNE_QA_HOOKS

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "presentation_stats.h"
#include "preview_capture.h"
#include "renderer_fixture.h"

namespace orvelune::preview {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
using testing::neutralLook;
using testing::pumpUntil;
using testing::RendererTest;
using testing::valuesOf;

// Four bytes a pixel, rounded up to the next multiple of 256. Width 64 fills exactly 256 bytes and
// stays there, 65 needs 260 and so takes 512, and 1920 needs 7680, which is already 30 times 256
// and gets no padding.
TEST(PreviewCapture, RowsStartOn256ByteBoundaries) {
  const std::pair<std::uint32_t, std::uint64_t> cases[] = {{1, 256}, {64, 256}, {65, 512}, {100, 512}, {1920, 7680}};
  for (const auto& [width, bytes] : cases) EXPECT_EQ(captureBytesPerRow(width), bytes) << width;
}

TEST(PresentationStats, CountsWhatTheFramesShowedAndWhetherTheyWereShown) {
  PresentationStats stats;
  // Both values are baselines: the document reports differences from them. A dropped count of 5
  // here and 8 in the reading gives 3, and media time 100 against 101 gives a duration of one
  // second.
  stats.start(/*outputDroppedFrames=*/5, /*mediaNow=*/100);
  const auto first = stats.record(1.0, 30, 7, 100.1);
  EXPECT_TRUE(first.first);
  const auto second = stats.record(1.0, 30, 7, 100.2);  // the same picture again
  EXPECT_FALSE(second.first);
  // The 7 is the same as before, yet this frame does not count as a repeat, because its clock
  // index went from 30 to 31. The repeat counter therefore stays at 1.
  const auto third = stats.record(1.0, 31, 7, 100.3);
  stats.presented(first, 100.15);
  stats.presented(second, 0);  // overtaken
  (void)third;                 // not heard of yet
  // Skips are counted from gaps in the frame numbers. 10 to 11 leaves no gap, while 11 to 15
  // leaves out 12, 13 and 14, which makes three decode skips.
  stats.noteMovieFrame(10, 0.33);
  stats.noteMovieFrame(11, 0.36);
  stats.noteMovieFrame(15, 0.5);  // three frames never drawn
  stats.noteGpuMilliseconds(2.5);
  stats.noteDrawableUnavailable();

  StatsReading reading;
  // Media time and wall time are read as a pair, so that the launch, known in wall time, can be
  // placed on the media clock. The launch lies 5000 - 4989 = 11 s before the reading, at media
  // time 90. The first frame at 100.1 is then 10100 ms after it, and its presentation at 100.15 is
  // 10150 ms after it.
  reading.mediaNow = 101;
  reading.wallNow = 5000;
  reading.launchTime = 4989;  // the process started 10 s before the statistics
  reading.outputDroppedFrames = 8;
  reading.pipelinesMade = 42;
  reading.preview = PreviewDescription{{160, 120}, "BGRA8Unorm", "sRGB", 3};
  reading.memory = {{"engine_idle_textures", 4096}, {"thumbnail_idle_textures", 0}};
  reading.gpuWork = {{"Orvelune engine", 3, 0.25}, {"", 1, 0.5}};
  const json document = json::parse(stats.document(reading));

  EXPECT_DOUBLE_EQ(document["duration_s"].get<double>(), 1.0);
  EXPECT_NEAR(document["launch_to_first_frame_ms"].get<double>(), 10100, 1e-6);
  EXPECT_NEAR(document["launch_to_first_presented_ms"].get<double>(), 10150, 1e-6);
  ASSERT_EQ(document["frames"].size(), 3u);
  // A frame's presented time has three states: a real time, 0 when the system reported that it was
  // not shown, and null while no report has come. Readers of the document must keep 0 and null
  // apart.
  EXPECT_EQ(document["frames"][0]["presented_time"], 100.15);
  EXPECT_EQ(document["frames"][1]["presented_time"], 0);
  EXPECT_TRUE(document["frames"][2]["presented_time"].is_null());
  EXPECT_EQ(document["frames"][2]["clock_index"], 31);
  // The whole object is compared, so a counter that is added or renamed fails here until this list
  // follows.
  EXPECT_EQ(document["counters"],
            (json{{"decode_skips", 3}, {"repeated_source_frames", 1}, {"drawable_unavailable", 1},
                  {"output_backpressure", 3}, {"presented_time_zero", 1}, {"pipelines_made", 42}}));
  EXPECT_EQ(document["gpu_ms"], json::array({2.5}));
  EXPECT_EQ(document["preview"]["drawable_size"], json::array({160, 120}));
  EXPECT_EQ(document["preview"]["pixel_format"], "BGRA8Unorm");
  EXPECT_TRUE(document["preview"]["fixed_drawable_size"].is_null());
  EXPECT_EQ(document["memory_bytes"], (json{{"engine_idle_textures", 4096}, {"thumbnail_idle_textures", 0}}));
  // Work with an empty label is listed under a name of its own instead of an empty key.
  EXPECT_EQ(document["gpu_work"], (json{{"Orvelune engine", {{"count", 3}, {"seconds", 0.25}}},
                                         {"unlabelled", {{"count", 1}, {"seconds", 0.5}}}}));

  // A new start forgets everything; handlers of the old frames are ignored.
  stats.start(8, 200);
  // The handle still points at the third frame of the earlier start. If it were followed by
  // position alone, it could mark a frame of the new run.
  stats.presented(third, 200.5);
  reading.launchTime.reset();
  reading.preview.reset();
  const json fresh = json::parse(stats.document(reading));
  EXPECT_TRUE(fresh["frames"].empty());
  EXPECT_TRUE(fresh["launch_to_first_frame_ms"].is_null());
  // The reading still says 8 dropped frames, but the new start took 8 as its baseline, so the
  // difference is 0.
  EXPECT_EQ(fresh["counters"]["output_backpressure"], 0);
  EXPECT_FALSE(fresh["preview"].contains("drawable_size"));
  // Without a preview description the drawable's size is left out altogether, while the fixed size
  // keeps its key.
  EXPECT_TRUE(fresh["preview"].contains("fixed_drawable_size"));
}

TEST(PresentationStats, TellsEachPicturesWayFromItsTickToItsCompletion) {
  PresentationStats stats;
  stats.start(0, 10);
  const auto untimed = stats.notePictureEncoded(10.0, 10.01);  // drawn before any tick
  stats.noteTick(10.1);
  const auto timed = stats.notePictureEncoded(10.11, 10.12);
  stats.notePictureCommitted(timed, 10.13);
  stats.notePictureCompleted(timed, 10.15, 10.2, 10.21);
  // Completions arrive in another order than the encodings here, so each one must be matched by
  // its handle. GPU times of 0 are written as null, but the time the completion was heard is kept.
  stats.notePictureCompleted(untimed, 0, 0, 10.3);  // a device that tells no GPU times
  const auto pending = stats.notePictureEncoded(10.4, 10.41);

  const json pictures = json::parse(stats.document({}))["pictures"];
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[1], (json{{"tick", 10.1}, {"encoding", 10.11}, {"committing", 10.12}, {"committed", 10.13},
                               {"gpu_start", 10.15}, {"gpu_end", 10.2}, {"heard", 10.21}}));
  EXPECT_TRUE(pictures[0]["tick"].is_null());
  EXPECT_TRUE(pictures[0]["gpu_start"].is_null());
  EXPECT_EQ(pictures[0]["heard"], 10.3);
  // No tick came between this picture and the one before, so both carry the latest tick, 10.1.
  EXPECT_EQ(pictures[2]["tick"], 10.1);
  EXPECT_TRUE(pictures[2]["heard"].is_null());

  // A picture of an earlier start is heard of in vain.
  stats.start(0, 20);
  stats.notePictureCompleted(pending, 20.1, 20.2, 20.3);
  EXPECT_TRUE(json::parse(stats.document({}))["pictures"].empty());
}

TEST(PresentationStats, TellsWhenEachChangeOfTheLookWasFirstShown) {
  PresentationStats stats;
  stats.start(0, 10);
  stats.noteLookChanged(10.0);
  stats.noteLookChanged(10.01);  // before the same picture
  const auto first = stats.record(0, 1, 1, 10.02);
  stats.noteLookChanged(10.03);
  const auto dropped = stats.record(0, 2, 1, 10.04);
  const auto shown = stats.record(0, 3, 1, 10.08);
  // The last picture is presented at 10.12, after this change, but it was recorded at 10.08,
  // before it. It can't contain the change, which therefore stays without a presented time.
  stats.noteLookChanged(10.1);  // no picture since
  stats.presented(first, 10.05);
  stats.presented(dropped, 0);
  stats.presented(shown, 10.12);

  const json changes = json::parse(stats.document({}))["look_changes"];
  ASSERT_EQ(changes.size(), 4u);
  // Two changes ahead of one picture are kept as separate entries, and both get that picture's
  // time, 10.05.
  EXPECT_EQ(changes[0], (json{{"changed", 10.0}, {"presented", 10.05}}));
  EXPECT_EQ(changes[1]["presented"], 10.05);
  // The picture after it was never shown: the next one that was counts.
  EXPECT_EQ(changes[2]["presented"], 10.12);
  EXPECT_TRUE(changes[3]["presented"].is_null());
}

// The notes taken before a start must leave no trace, yet the document still has its full shape
// with empty lists and zero counters. The process's launch time does not depend on the statistics
// being on.
TEST(PresentationStats, OffUntilStarted) {
  PresentationStats stats;
  stats.noteGpuMilliseconds(1);
  stats.noteDrawableUnavailable();
  stats.noteMovieFrame(3, 0.1);
  stats.notePictureEncoded(0.1, 0.2);
  stats.noteLookChanged(0.3);
  const json document = json::parse(stats.document({}));
  EXPECT_EQ(document["duration_s"], 0.0);
  EXPECT_TRUE(document["gpu_ms"].empty());
  EXPECT_TRUE(document["pictures"].empty());
  EXPECT_TRUE(document["look_changes"].empty());
  EXPECT_EQ(document["counters"]["drawable_unavailable"], 0);
  EXPECT_TRUE(processLaunchTime().has_value());
}

// Width and height from a PNG's header.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::vector<std::uint8_t>& png) {
  // PNG stores its numbers with the highest byte first. The bytes are widened before the shift,
  // since a byte promoted to int could overflow its sign bit when shifted by 24.
  const auto word = [&](std::size_t at) {
    return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 |
           std::uint32_t(png[at + 3]);
  };
  // The length is checked before any byte is read, as the reader above does no check of its own.
  // The width starts at byte 16 and the height at byte 20, so 24 bytes are enough.
  if (png.size() < 24 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G') return {0, 0};
  return {word(16), word(20)};
}

TEST_F(RendererTest, AStillThatDoesNotChangeRepeatsItsSourceFrame) {
  int firstDrawables = 0;
  renderer->onFirstDrawableSubmitted = [&] { ++firstDrawables; };
  // Started before the view is attached, so that the very first picture is already counted.
  renderer->startPresentationStats();
  attach({64, 48});
  renderer->setParameterValues(valuesOf(neutralLook()));
  renderer->setSourceFrame(still(32, 24, {10, 200, 30}));
  ASSERT_TRUE(waitForPictures(1));
  for (int i = 0; i < 3; ++i) {
    view->draw();
    // The wait takes a running total: one picture is there before the loop, so the first pass
    // waits for two.
    ASSERT_TRUE(waitForPictures(std::size_t(i) + 2));
  }
  const json document = json::parse(renderer->presentationStats());
  // The view may draw more often than the test asks, so the repeats are compared with the number
  // of frames found, not with a fixed four.
  const std::size_t frames = document["frames"].size();
  ASSERT_GE(frames, 4u);
  EXPECT_EQ(document["counters"]["repeated_source_frames"], frames - 1);
  EXPECT_EQ(firstDrawables, 1);
  EXPECT_FALSE(document["gpu_ms"].empty());
  EXPECT_GE(document["gpu_work"]["Orvelune engine"]["count"], 1);
  ASSERT_FALSE(document["pictures"].empty());
  EXPECT_GE(document["pictures"][0]["heard"].get<double>(), document["pictures"][0]["committed"].get<double>());
  EXPECT_EQ(document["preview"]["drawable_size"], json::array({64, 48}));
  // The presentation report comes later than the drawing, so the test keeps the loop running until
  // the last frame has one.
  ASSERT_TRUE(pumpUntil([&] {
    const json now = json::parse(renderer->presentationStats());
    return !now["frames"].back()["presented_time"].is_null();
  }));
}

TEST_F(RendererTest, CapturesTheNewestPresentedPictureOfTheCurrentSize) {
  const std::string nothing = "No completed, presented preview frame is available.";
  Error error;
  EXPECT_FALSE(renderer->capturePresentedFrame(&error));
  EXPECT_EQ(error.message, nothing);

  // Capturing has to be chosen before the view is attached. The switch below comes after that and
  // is ignored.
  renderer->setPreviewCaptureEnabled(true);
  attach({64, 48});
  renderer->setPreviewCaptureEnabled(false);  // too late: nothing changes
  EXPECT_TRUE(renderer->previewCaptureEnabled());
  renderer->setParameterValues(valuesOf(neutralLook()));
  renderer->setSourceFrame(still(32, 24, {10, 200, 30}));
  ASSERT_TRUE(waitForPictures(1));
  std::optional<std::vector<std::uint8_t>> png;
  // A drawn picture need not be completed and presented yet, so the capture is tried again until
  // it succeeds.
  ASSERT_TRUE(pumpUntil([&] { return (png = renderer->capturePresentedFrame(&error)).has_value(); }))
      << error.message;
  EXPECT_EQ(pngSize(*png), (std::pair<std::uint32_t, std::uint32_t>{64, 48}));

  // After a resize the captures no longer match the view.
  surface->resize({80, 60});
  // Cleared so that the message and the code below can come only from this call.
  error = {};
  EXPECT_FALSE(renderer->capturePresentedFrame(&error));
  EXPECT_EQ(error.message, nothing);
  EXPECT_EQ(error.code, 4);
  ASSERT_TRUE(waitForPictures(2));
  ASSERT_TRUE(pumpUntil([&] { return (png = renderer->capturePresentedFrame(&error)).has_value(); }));
  EXPECT_EQ(pngSize(*png), (std::pair<std::uint32_t, std::uint32_t>{80, 60}));
}

}  // namespace
}  // namespace orvelune::preview

#endif  // ORVELUNE_QA_HOOKS

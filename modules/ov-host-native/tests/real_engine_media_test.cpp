// Media, the transport, the still export and movie exports through the host
// over the engine linked into the program, on the software GPU, with clips
// made by the ffmpeg command and results read by ffprobe.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "ov_host_native/native_host.h"

namespace ov_host_native {
namespace {

using namespace std::chrono_literals;
using ov_host::ExportEvent;
using ov_host::HostError;
using ov_host::HostErrorKind;
namespace export_event = ov_host::export_event;
namespace files = orvelune::media::test;

// Runs queued main-thread work while it waits; a plain sleep would leave that work undelivered.
// The cast relies on the program's main queue being the pumped kind. Callers take false to mean
// that the condition was not met in time.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto& main = static_cast<orvelune::exec::PumpedMainQueue&>(*orvelune::exec::mainQueue());
  return main.pumpUntil(done, timeout);
}

struct CountingEvaluate : ov_host::ExportEvaluate {
  // Atomic so that an export may evaluate on another thread while the test reads the count.
  std::atomic<int> calls{0};
  // The look the export was prepared with.
  bool evaluate(double, std::span<double, ov_schema::kParamCount>) override {
    ++calls;
    // Leaves the values as they were and reports false, so the count is the evaluator's only
    // effect.
    return false;
  }
};

// One host serves the whole suite, so media loaded by one test stays loaded for the next. Tests
// that need a clip load it themselves or name it as the export's source.
class RealEngineMedia : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    const std::string cache = std::string(root != nullptr && *root != '\0' ? root : "/tmp") + "/host-cache";
    std::filesystem::create_directories(cache);
    // Set before the host is created, so that an engine that looks the variable up while starting
    // finds the test folder.
    ASSERT_EQ(setenv("XDG_CACHE_HOME", cache.c_str(), 1), 0);
    auto created = NativeHost::create(false);
    ASSERT_TRUE(created) << created.error().message;
    // Held as a raw pointer so that TearDownTestSuite decides when the host goes, and not the
    // destruction of statics at program exit.
    host_ = std::move(created).value().release();
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    // A failure in the suite's setup leaves the pointer null; this stops each test before it would
    // dereference it.
    ASSERT_NE(host_, nullptr);
    // Named after the running test, so outputs of different tests can't collide.
    folder = files::freshFolder(std::string("host-media-") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  NativeHost& host() { return *host_; }

  // Loads the movie and waits until its duration is known.
  void load_clip() {
    const auto loaded = host().load_media(clip);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(loaded->kind, ov_host::MediaKind::Movie);
    // Loading returns before the duration is known. It arrives through the main queue, so it has
    // to be pumped for.
    ASSERT_TRUE(pump_until([&] { return host().media_info()->duration > 0; }, 20s));
  }

  // Runs the export to its end and returns every event it sent.
  std::vector<ExportEvent> run(ov_host::ExportSession& session, ov_host::Receiver<ExportEvent>& events,
                               bool cancel = false) {
    EXPECT_TRUE(session.start());
    // Cancels right after the start, with no pumping in between, so the main queue has delivered
    // nothing yet.
    if (cancel) {
      EXPECT_TRUE(session.cancel());
    }
    std::vector<ExportEvent> seen;
    // Each poll moves the new events into `seen` and looks only at the last one. Finished
    // therefore has to be the final event: anything behind it would keep the wait going until the
    // timeout.
    const auto finished = [&] {
      for (ExportEvent& event : events.drain()) seen.push_back(std::move(event));
      return !seen.empty() && std::holds_alternative<export_event::Finished>(seen.back());
    };
    EXPECT_TRUE(pump_until(finished, 180s));
    // The condition is never true, so this pumps for the full 300 ms. It gives a late event or a
    // second Finished time to arrive, and the false result is expected.
    pump_until([] { return false; }, 300ms);
    for (ExportEvent& event : events.drain()) seen.push_back(std::move(event));
    return seen;
  }

  static inline NativeHost* host_ = nullptr;
  // Half a second at 10 frames per second makes five frames of 64 by 48, without sound.
  const std::filesystem::path clip =
      files::sharedFile("host-clip.mp4", "-f lavfi -i testsrc2=s=64x48:r=10:d=0.5 -pix_fmt yuv420p");
  std::filesystem::path folder;
};

TEST_F(RealEngineMedia, AMovieLoadsPlaysAndSeeks) {
  load_clip();
  const auto info = host().media_info().value();
  EXPECT_NEAR(info.duration, 0.5, 1e-6);
  EXPECT_EQ(info.frame_rate, 10);

  ASSERT_TRUE(host().play());
  // Two layers are unwrapped: `value()` takes the result of the call, and the arrow reaches into
  // the optional inside, which is empty when the medium has no transport.
  EXPECT_TRUE(host().transport_state().value()->playing);
  ASSERT_TRUE(host().pause());
  EXPECT_FALSE(host().transport_state().value()->playing);
  ASSERT_TRUE(host().seek(0.2));
  // A seek completes later through the main queue, so the time is compared only once `seeking` has
  // cleared.
  ASSERT_TRUE(pump_until([&] { return !host().transport_state().value()->seeking; }, 20s));
  const auto state = host().transport_state().value();
  ASSERT_TRUE(state);
  EXPECT_NEAR(state->time, 0.2, 1e-9);
  EXPECT_NEAR(state->duration, 0.5, 1e-6);

  // A failed load must leave the current movie in place, which the next check confirms.
  EXPECT_EQ(host().load_media(folder / "missing.mov").error().kind, HostErrorKind::NotFound);
  EXPECT_EQ(host().media_info()->kind, ov_host::MediaKind::Movie);
  EXPECT_TRUE(host().validate_session_asset(clip, false));
  ASSERT_TRUE(host().clear_media());
  EXPECT_EQ(host().media_info()->kind, ov_host::MediaKind::None);
}

TEST_F(RealEngineMedia, AStillExportsAsSixteenBitPngAndHasNoTransport) {
  const auto still = files::sharedFile("host-still.png", "-f lavfi -i testsrc2=s=16x12 -frames:v 1");
  ASSERT_TRUE(host().load_media(still));
  const auto transport = host().transport_state();
  ASSERT_TRUE(transport) << transport.error().message;
  // The call succeeds but its optional is empty: having no transport is an answer and not an
  // error.
  EXPECT_FALSE(*transport);

  const auto out = folder / "processed.png";
  // Overwriting is off. The first export finds no file at this path; the same call repeated later
  // meets the file made here and is refused.
  const auto exported = host().export_still(out, false);
  ASSERT_TRUE(exported) << exported.error().message;
  // The still is 16 pixels wide, and `rgba64be` means four channels of 16 bits each, which shows
  // that the depth was not cut to 8 bits.
  EXPECT_EQ(files::run("ffprobe -v error -show_entries stream=pix_fmt,width -of csv=p=0 '" + out.string() + "'"),
            "16,rgba64be\n");
  // Refused before rendering: the caller's to correct.
  EXPECT_EQ(host().export_still(out, false).error().kind, HostErrorKind::InvalidArgument);
}

TEST_F(RealEngineMedia, TheLoadedMovieExportsAsH264) {
  load_clip();
  ASSERT_TRUE(host().validate_export_source(clip));
  // Validation reports a missing source as Unavailable, whereas loading the same path reports
  // NotFound.
  EXPECT_EQ(host().validate_export_source(folder / "missing.mov").error().kind, HostErrorKind::Unavailable);

  auto evaluate = std::make_shared<CountingEvaluate>();
  auto [sender, receiver] = ov_host::unbounded_channel<ExportEvent>();
  ov_host::ExportRequest request;
  request.destination = folder / "export.mp4";
  request.codec = ov_host::ExportCodec::H264;
  request.protected_inputs = {clip};
  request.preview = true;
  // Without an explicit source the export takes the movie the host has loaded, hence `load_clip`
  // first.
  auto session = host().prepare_export(std::nullopt, request, evaluate, sender);
  ASSERT_TRUE(session) << session.error().message;
  // The test holds one reference and the prepared session the other.
  EXPECT_EQ(evaluate.use_count(), 2);

  const auto events = run(**session, receiver);
  ASSERT_FALSE(events.empty());
  const auto& finished = std::get<export_event::Finished>(events.back());
  EXPECT_FALSE(finished.error) << finished.error->message;
  EXPECT_TRUE(finished.progress.finished);
  EXPECT_GT(evaluate->calls, 0);
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const ExportEvent& e) { return std::holds_alternative<export_event::Finished>(e); }),
            1);
  const auto preview = std::find_if(events.begin(), events.end(), [](const ExportEvent& e) {
    return std::holds_alternative<export_event::Preview>(e);
  });
  ASSERT_NE(preview, events.end());
  const auto& picture = std::get<export_event::Preview>(*preview).picture;
  // A PNG file opens with an eight-byte signature whose bytes 1 to 3 spell "PNG"; more than eight
  // bytes means that something follows it.
  ASSERT_GT(picture.size(), 8u);
  EXPECT_EQ(std::string(picture.begin() + 1, picture.begin() + 4), "PNG");
  const auto streams = files::probeStreams(request.destination);
  // The clip has no audio, so the movie must hold the video stream alone.
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_NE(streams[0].find("codec_name=h264"), std::string::npos) << streams[0];
  EXPECT_NE(streams[0].find("width=64"), std::string::npos) << streams[0];
  // The session must be gone before the count is read, since destroying it is what releases the
  // evaluator.
  session->reset();
  EXPECT_EQ(evaluate.use_count(), 1);
}

TEST_F(RealEngineMedia, ACancelledExportFinishesOnceAsCancelled) {
  auto [sender, receiver] = ov_host::unbounded_channel<ExportEvent>();
  ov_host::ExportRequest request;
  request.destination = folder / "cancelled.mov";
  // Naming the source makes this independent of whatever an earlier test loaded. A null evaluator
  // is accepted.
  auto session = host().prepare_export(ov_host::ExportSource{clip, {}}, request, nullptr, sender);
  ASSERT_TRUE(session) << session.error().message;
  const auto events = run(**session, receiver, true);
  std::vector<export_event::Finished> finished;
  for (const ExportEvent& e : events) {
    if (const auto* f = std::get_if<export_event::Finished>(&e)) finished.push_back(*f);
  }
  // Stopping must not produce one Finished for the cancellation and another for the end of the
  // work.
  ASSERT_EQ(finished.size(), 1u);
  ASSERT_TRUE(finished[0].error);
  EXPECT_EQ(finished[0].error->kind, HostErrorKind::Cancelled);
}

TEST_F(RealEngineMedia, ARefusedExportKeepsNoReferenceToTheEvaluator) {
  auto evaluate = std::make_shared<CountingEvaluate>();
  auto [sender, receiver] = ov_host::unbounded_channel<ExportEvent>();
  ov_host::ExportRequest request;  // no destination
  const auto refused = host().prepare_export(ov_host::ExportSource{clip, {}}, request, evaluate, sender);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (HostError{HostErrorKind::InvalidArgument, "invalid export destination"}));
  // A refusal leaves no session to release the evaluator later, so the extra reference must
  // already be gone.
  EXPECT_EQ(evaluate.use_count(), 1);
}

TEST_F(RealEngineMedia, TheIdleCardCaptionsAndHapticsReachTheEngine) {
  EXPECT_TRUE(host().show_idle(ov_host::IdleCard::resting()));
  const auto raster = host().channel_raster(7, "Tape");
  ASSERT_TRUE(raster) << raster.error().message;
  EXPECT_GT(raster->width, 0u);
  // Four bytes per pixel with no row padding. The cast comes first so that the product is computed
  // in `size_t` and not in 32 bits.
  EXPECT_EQ(raster->pixels.size(), std::size_t(raster->width) * raster->height * 4);
  EXPECT_TRUE(host().haptic(0));
  EXPECT_EQ(host().haptic(3).error(), (HostError{HostErrorKind::InvalidArgument, "unknown haptic pattern 3"}));
}

}  // namespace
}  // namespace ov_host_native

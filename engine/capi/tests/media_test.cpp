// Loading media through the interface, the media events that follow it, the
// media record and the movie transport, with stills and movies made by the
// ffmpeg command.
#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "clips.h"
#include "fake_toolkit.h"
#include "host.h"
#include "host_fixture.h"

namespace orvelune::capi::testing {
namespace {

using namespace std::chrono_literals;
namespace clips = media::test;

// Loads stills and movies through the host's C calls and checks what follows: the events, the
// media record and the transport state. The fixture attaches fake views so that the preview's
// frame loop can run, and its listener copies arriving events into a list. A test makes a call,
// pumps the main queue until an event kind turns up, then inspects the list and the records.
// Clearing the list before an action lets its events be counted alone. Successful loads and clears
// take a new generation number, which ties an event to its source.
constexpr const char* kUnreadable = "Couldn't open this file: it isn't a picture or movie Orvelune can read.";

// A picture of 16 by 12 pixels. Repeated calls must return the same path, because
// RefusedFilesKeepWhatIsLoaded compares the loaded source with the result of a later call.
std::filesystem::path stillFile() {
  return clips::makeClip("still", "-f lavfi -i \"testsrc2=s=16x12\" -frames:v 1", ".png");
}

// Returns false when the time runs out first, so callers wrap it in ASSERT_TRUE. The tests also
// pump with a condition that stays false, which makes a fixed wait that keeps events flowing.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
  return mainQueue().pumpUntil(done, timeout);
}

// A host whose preview is on screen, so that movies play through its frame
// loop, and a listener that keeps every media event.
class MediaTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The window, the top view and its sibling must be linked before the attach below, which is
    // given the records of both views.
    top.window = &window;
    top.frame = {0, 0, 64, 48};
    sibling.parent = &top;
    sibling.frame = top.frame;
    ASSERT_EQ(ov_host_attach(host, topRecord.native(), siblingRecord.native()), OV_STATUS_OK) << lastError();
    ASSERT_EQ(ov_host_set_preview_frame(host, 0, 0, 64, 48, 1), OV_STATUS_OK);
    // Registered after the host is attached and sized, so a test begins without events from that
    // setup.
    listener = ov_host_on_media_event(host, &MediaTest::record, this);
    ASSERT_NE(listener, nullptr);
  }

  static void record(void* ctx, const void* record) {
    // Copies the record, so that a test can read it after the callback has returned.
    static_cast<MediaTest*>(ctx)->events.push_back(*static_cast<const ov_media_event*>(record));
  }

  ov_status load(const std::filesystem::path& file) {
    const std::string path = file.string();
    return ov_host_load_media(host, path.data(), path.size());
  }
  std::size_t count(std::uint32_t kind) const {
    return std::size_t(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }));
  }
  // Counts events already in the list as well. After an earlier event of the same kind, clear the
  // list or raise n, or this returns at once without waiting.
  bool waitFor(std::uint32_t kind, std::size_t n = 1, std::chrono::milliseconds timeout = 20s) {
    return pumpUntil([&] { return count(kind) >= n; }, timeout);
  }
  ov_media_info info() {
    ov_media_info out{};
    // The size has to be filled in before the call, which refuses a record smaller than it
    // expects.
    out.size = sizeof(ov_media_info);
    EXPECT_EQ(ov_host_media_info(host, &out), OV_STATUS_OK);
    return out;
  }
  // Empty when the call is refused, as it is while a still is loaded, so the tests can tell a
  // missing movie from a movie at time 0.
  std::optional<ov_transport_state> transport() {
    ov_transport_state out{};
    out.size = sizeof(ov_transport_state);
    if (ov_host_transport_state(host, &out) != OV_STATUS_OK) return std::nullopt;
    return out;
  }

  FakeWindow window;
  FakeView top, sibling;
  // Declared after the views, because members are built in order and these are initialised from
  // them.
  FakeRecord topRecord{top}, siblingRecord{sibling};
  ov_listener* listener = nullptr;
  std::vector<ov_media_event> events;
};

TEST_F(MediaTest, AStillIsReadyOnceAndNothingElse) {
  ASSERT_EQ(load(stillFile()), OV_STATUS_OK) << lastError();
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_READY));
  // The condition stays false, so this pumps for the full 300 ms and gives a surplus event time to
  // arrive before the count.
  mainQueue().pumpUntil([] { return false; }, 300ms);
  ASSERT_EQ(events.size(), 1u);
  const ov_media_event& ready = events[0];
  EXPECT_EQ(ready.size, sizeof(ov_media_event));
  EXPECT_EQ(ready.info.kind, OV_MEDIA_STILL);
  EXPECT_EQ(ready.info.width, 16u);
  EXPECT_EQ(ready.info.height, 12u);
  // The first load on a fresh host takes generation 1.
  EXPECT_EQ(ready.info.generation, 1u);
  EXPECT_EQ(ready.time, 0.0);
  EXPECT_EQ(ready.playing, 0);
  const ov_media_info shown = info();
  EXPECT_EQ(shown.kind, OV_MEDIA_STILL);
  EXPECT_EQ(shown.duration, 0.0);
  EXPECT_EQ(shown.frame_rate, 0.0);
}

TEST_F(MediaTest, AMoviePlayingToItsEndReportsEachStep) {
  // 1.2 s at 25 frames a second makes 30 frames.
  ASSERT_EQ(load(clips::countingClip(1.2)), OV_STATUS_OK) << lastError();
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_READY));
  ASSERT_EQ(count(OV_MEDIA_EVENT_LOADED), 1u);
  // Position of the first event of a kind in order of arrival. A kind that did not arrive gives
  // the length of the list, hence the checks before the comparison that both are present.
  const auto firstOf = [&](std::uint32_t kind) {
    return std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; }) - events.begin();
  };
  EXPECT_LT(firstOf(OV_MEDIA_EVENT_LOADED), firstOf(OV_MEDIA_EVENT_READY));
  const ov_media_info loaded = info();
  EXPECT_EQ(loaded.kind, OV_MEDIA_MOVIE);
  EXPECT_NEAR(loaded.duration, 1.2, 1e-6);
  EXPECT_EQ(loaded.frame_rate, 25.0);
  EXPECT_EQ(loaded.width, 64u);

  // Drops the events of loading, so the zero counts of READY and LOADED below show that playing
  // does not repeat them.
  events.clear();
  ASSERT_EQ(ov_host_transport_play(host), OV_STATUS_OK);
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_ENDED));
  // The end and the second rate change are waited for separately, so the test does not depend on
  // which comes first.
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_RATE_CHANGED, 2));
  mainQueue().pumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(count(OV_MEDIA_EVENT_ENDED), 1u);
  EXPECT_EQ(count(OV_MEDIA_EVENT_RATE_CHANGED), 2u);  // playing, then paused at the end
  EXPECT_EQ(count(OV_MEDIA_EVENT_READY), 0u);
  EXPECT_EQ(count(OV_MEDIA_EVENT_LOADED), 0u);
  // A tick every quarter second of the 1.2 s, give or take the start and the
  // end.
  std::vector<double> ticks;
  for (const auto& e : events) {
    if (e.kind == OV_MEDIA_EVENT_TICK) ticks.push_back(e.time);
  }
  // 1.2 s holds four whole quarters, at 0.25, 0.5, 0.75 and 1.0. The upper bound leaves room for
  // extra ticks around starting and stopping.
  EXPECT_GE(ticks.size(), 4u);
  EXPECT_LE(ticks.size(), 8u);
  EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
  // Whatever its kind, the last event must carry the final state: stopped, and at 1.2 s.
  const auto& last = events.back();
  EXPECT_EQ(last.playing, 0);
  EXPECT_NEAR(last.time, 1.2, 1e-6);
}

TEST_F(MediaTest, RefusedFilesKeepWhatIsLoaded) {
  ASSERT_EQ(load(stillFile()), OV_STATUS_OK);
  const ov_media_info before = info();
  const std::string missing = (clips::scratchFolder() / "nowhere.png").string();
  struct Case {
    const char* name;
    std::string path;
    ov_status status;
    std::string message;
  };
  // The status tells why a file was refused. A name that promises a picture but holds text is
  // UNAVAILABLE, while a name and content that match nothing are UNSUPPORTED, though both give the
  // same message.
  const Case cases[] = {
      {"missing", missing, OV_STATUS_NOT_FOUND, "no such file: " + missing},
      {"text named as a picture", clips::writeFile("words.png", "plain words").string(), OV_STATUS_UNAVAILABLE,
       kUnreadable},
      {"text of no known kind", clips::writeFile("words.xyz", "plain words").string(), OV_STATUS_UNSUPPORTED,
       kUnreadable},
      {"a picture under another name",
       [] {
         // A damaged picture whose name does not give its kind away. Expecting UNAVAILABLE and not
         // UNSUPPORTED means the kind has to be recognised from the content.
         const auto copy = clips::scratchFolder() / "damaged-picture.dat";
         const auto half = clips::truncatedCopy(stillFile(), 0.3, "damaged.png");
         // A copy from an earlier run may still be there, and without this option copy_file would
         // throw.
         std::filesystem::copy_file(half, copy, std::filesystem::copy_options::overwrite_existing);
         return copy.string();
       }(),
       OV_STATUS_UNAVAILABLE, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ov_host_load_media(host, c.path.data(), c.path.size()), c.status) << c.name;
    // An empty message means that the text is not compared for this case.
    if (!c.message.empty()) {
      EXPECT_EQ(lastError(), c.message) << c.name;
    }
    const ov_media_info after = info();
    // A refusal must leave the generation alone, or later events of the still would no longer
    // match the record.
    EXPECT_EQ(after.generation, before.generation) << c.name;
    EXPECT_EQ(after.kind, OV_MEDIA_STILL) << c.name;
    EXPECT_EQ(host->renderer->sourceURL(), stillFile()) << c.name;
  }
  const char withNul[] = {'a', '\0', 'b'};
  // A null pointer, an empty text and a NUL inside the text share one refusal. withNul has no
  // terminator, so its length alone marks the end.
  for (const auto& [bytes, length] : {std::pair<const char*, std::uint64_t>{nullptr, 0}, {"", 0}, {withNul, 3}}) {
    EXPECT_EQ(ov_host_load_media(host, bytes, length), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), "path must be nonempty UTF-8 without NUL");
  }
  EXPECT_EQ(ov_host_load_media(nullptr, "x", 1), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "host is NULL");
}

TEST_F(MediaTest, EveryLoadAndClearTakesANewGeneration) {
  ASSERT_EQ(load(stillFile()), OV_STATUS_OK);
  const std::uint64_t first = info().generation;
  ASSERT_EQ(ov_host_clear_media(host), OV_STATUS_OK);
  const ov_media_info cleared = info();
  EXPECT_EQ(cleared.size, sizeof(ov_media_info));
  EXPECT_EQ(cleared.kind, OV_MEDIA_NONE);
  EXPECT_EQ(cleared.width, 0u);
  EXPECT_EQ(cleared.generation, 0u);
  ASSERT_EQ(load(stillFile()), OV_STATUS_OK);
  // The first load takes 1, the clear takes 2 and this load takes 3. The cleared record shows 0,
  // yet the counting goes on behind it.
  EXPECT_EQ(info().generation, first + 2);

  ov_media_info small{};
  // One byte short is enough for a refusal; the record is not filled in part.
  small.size = sizeof(ov_media_info) - 1;
  EXPECT_EQ(ov_host_media_info(host, &small), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "out must be an ov_media_info");
  EXPECT_EQ(ov_host_media_info(host, nullptr), OV_STATUS_INVALID_ARGUMENT);
}

TEST_F(MediaTest, TheTransportNeedsAMovie) {
  ASSERT_EQ(load(stillFile()), OV_STATUS_OK);
  ov_transport_state state{};
  state.size = sizeof(ov_transport_state);
  for (const ov_status status : {ov_host_transport_play(host), ov_host_transport_pause(host),
                                 ov_host_transport_seek(host, 1), ov_host_transport_step(host, 1),
                                 ov_host_transport_state(host, &state)}) {
    EXPECT_EQ(status, OV_STATUS_NOT_FOUND);
    EXPECT_EQ(lastError(), "no movie is loaded");
  }
  // No movie is loaded here either, yet the status is INVALID_ARGUMENT: the time is checked before
  // the movie is looked for. The record size below follows the same order.
  EXPECT_EQ(ov_host_transport_seek(host, std::numeric_limits<double>::quiet_NaN()), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "seek time must be finite");
  state.size = sizeof(ov_transport_state) - 1;
  EXPECT_EQ(ov_host_transport_state(host, &state), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "out must be an ov_transport_state");
}

TEST_F(MediaTest, SeeksAreClampedToTheMovieAndSettle) {
  ASSERT_EQ(load(clips::countingClip(2)), OV_STATUS_OK);
  // Before the duration is known a target is only kept from going negative.
  struct Case {
    double seconds, target;
  };
  for (const Case& c : {Case{-5, 0}, Case{7.5, 7.5}}) {
    // Puts back the state before the duration is known, in both passes. With it, 7.5 is kept
    // although the clip lasts 2 s, while -5 still becomes 0.
    host->mediaSlot->source->duration = 0;
    ASSERT_EQ(ov_host_transport_seek(host, c.seconds), OV_STATUS_OK);
    EXPECT_EQ(host->renderer->performHitSeekTarget(), c.target) << c.seconds;
  }
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_LOADED));
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_READY));
  // With the duration known both ends hold: -5 gives 0 and 99 gives 2. The target 0.7 passes
  // unchanged and lies between two frames, at 0.7 * 25 = 17.5.
  for (const Case& c : {Case{-5, 0}, Case{99, 2}, Case{0.7, 0.7}}) {
    // Without this the wait below would be met by the SEEKED event of the pass before.
    events.clear();
    ASSERT_EQ(ov_host_transport_seek(host, c.seconds), OV_STATUS_OK);
    EXPECT_EQ(host->renderer->performHitSeekTarget(), c.target) << c.seconds;
    ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_SEEKED)) << c.seconds;
    ASSERT_TRUE(transport());
    EXPECT_EQ(transport()->seeking, 0) << c.seconds;
    EXPECT_NEAR(transport()->time, c.target, 1e-9) << c.seconds;
    // The transport reports the exact target, but the renderer's clock may differ by one frame, 1
    // / 25 = 0.04 s.
    EXPECT_NEAR(host->renderer->clockSeconds(), c.target, 0.04 + 1e-9) << c.seconds;
    const auto seeked = std::find_if(events.begin(), events.end(),
                                     [](const auto& e) { return e.kind == OV_MEDIA_EVENT_SEEKED; });
    EXPECT_EQ(seeked->finished, 1);
    EXPECT_EQ(count(OV_MEDIA_EVENT_SEEKED), 1u) << c.seconds;
  }
}

// A step cuts the seek short, so the player never lands on its target; the
// next seek must still reach the player.
TEST_F(MediaTest, ASeekCutShortDoesNotHoldUpTheNextOne) {
  ASSERT_EQ(load(clips::countingClip(2)), OV_STATUS_OK);
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_READY));
  ASSERT_EQ(ov_host_transport_seek(host, 1.0), OV_STATUS_OK);
  // Nothing is pumped between the seek and the step, so the step finds the seek still under way.
  ASSERT_EQ(ov_host_transport_step(host, 3), OV_STATUS_OK);
  // Lets leftovers of the first seek arrive before the list is cleared, so the SEEKED awaited
  // below belongs to the second one.
  mainQueue().pumpUntil([] { return false; }, 300ms);
  events.clear();
  ASSERT_EQ(ov_host_transport_seek(host, 0.5), OV_STATUS_OK);
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_SEEKED));
  EXPECT_NEAR(transport()->time, 0.5, 1e-9);
  EXPECT_EQ(transport()->seeking, 0);
}

TEST_F(MediaTest, AStepBackPausesOneFrameEarlier) {
  ASSERT_EQ(load(clips::countingClip(2)), OV_STATUS_OK);
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_READY));
  ASSERT_EQ(ov_host_transport_seek(host, 1.0), OV_STATUS_OK);
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_SEEKED));
  ASSERT_EQ(ov_host_transport_play(host), OV_STATUS_OK);
  // The step follows the play without a wait and must both stop the movie and move it, which is
  // why playing is checked to be 0.
  ASSERT_EQ(ov_host_transport_step(host, -1), OV_STATUS_OK);
  const auto state = transport();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->playing, 0);
  // Playing started at frame 25 and was stopped within it or the next ones.
  EXPECT_NEAR(state->time, 1.0 - 0.04, 0.08 + 1e-9);
  // The time must fall on a frame boundary: 0.96 * 25 is 24, while a time inside a frame would
  // leave a fraction.
  EXPECT_NEAR(state->time * 25, std::round(state->time * 25), 1e-6);
  EXPECT_EQ(state->duration, 2.0);
  EXPECT_EQ(state->frame_rate, 25.0);
}

TEST_F(MediaTest, SessionAssetsAreCheckedWithTheLoadingStatuses) {
  const std::string missing = (clips::scratchFolder() / "gone.mov").string();
  const std::string text = clips::writeFile("asset.png", "plain words").string();
  const std::string still = stillFile().string();
  // The last argument chooses what the file must contain: false asks for an image and true for an
  // audio track. The same still therefore passes with one and fails with the other.
  EXPECT_EQ(ov_host_validate_session_asset(host, missing.data(), missing.size(), false), OV_STATUS_NOT_FOUND);
  EXPECT_EQ(lastError(), "session asset is missing");
  EXPECT_EQ(ov_host_validate_session_asset(host, text.data(), text.size(), false), OV_STATUS_UNAVAILABLE);
  EXPECT_EQ(lastError(), "This file contains no readable image.");
  EXPECT_EQ(ov_host_validate_session_asset(host, still.data(), still.size(), true), OV_STATUS_UNAVAILABLE);
  EXPECT_EQ(lastError(), "This file contains no readable audio track.");
  EXPECT_EQ(ov_host_validate_session_asset(host, still.data(), still.size(), false), OV_STATUS_OK);
  EXPECT_EQ(ov_host_validate_session_asset(host, "", 0, false), OV_STATUS_INVALID_ARGUMENT);
  // Nothing was loaded by checking.
  EXPECT_EQ(info().kind, OV_MEDIA_NONE);
}

TEST_F(MediaTest, EventsOfAReplacedOrDestroyedSourceAreDropped) {
  ASSERT_EQ(load(clips::countingClip(2)), OV_STATUS_OK);
  // Replaced before anything of the movie arrived.
  ASSERT_EQ(load(stillFile()), OV_STATUS_OK);
  ASSERT_TRUE(waitFor(OV_MEDIA_EVENT_READY));
  mainQueue().pumpUntil([] { return false; }, 300ms);
  // The movie took generation 1 and the still 2. A late event of the movie would carry 1 and fail
  // here.
  for (const auto& e : events) EXPECT_EQ(e.info.generation, 2u) << e.kind;

  ASSERT_EQ(load(clips::countingClip(2)), OV_STATUS_OK);
  ASSERT_EQ(ov_host_transport_play(host), OV_STATUS_OK);
  // Counted while the movie has been told to play and its events are still to come. The destroyed
  // host must not deliver them in the 300 ms that follow.
  const std::size_t before = events.size();
  ov_host_destroy(host);
  // Keeps the fixture's teardown from using the destroyed handle.
  host = nullptr;
  mainQueue().pumpUntil([] { return false; }, 300ms);
  EXPECT_EQ(events.size(), before);
}

}  // namespace
}  // namespace orvelune::capi::testing

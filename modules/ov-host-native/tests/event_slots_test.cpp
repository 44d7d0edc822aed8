// Event senders over the recording engine: listeners and the subscription
// installed, replaced and released; thumbnail and representative-frame
// completions delivered exactly once.
#include <gtest/gtest.h>

#include <functional>

#include "ov_host_native/native_host.h"
#include "recording_engine.h"

namespace ov_host_native::testing {
namespace {

using ov_host::HostError;
using ov_host::HostErrorKind;
using ov_host::HostEvent;

// The order matters: tests compare the recorded calls as a sequence, with the three listeners
// before the media subscription.
const char* const kSenderCalls[] = {"on_media_event", "on_eval_event", "on_frame_timed", "media_subscribe"};
// The record opens with its own size; the 4.0 is what a listener must pass on as FrameTimed{4.0}.
const ov_frame_timed kTimed{sizeof(ov_frame_timed), 0, 4.0};

class EventSlotsTest : public ::testing::Test {
 protected:
  EventSlotsTest() {
    host = NativeHost::create(false, engine.api()).value();
    // Creating the host makes engine calls of its own, which are dropped so that a test sees only
    // what it caused.
    engine.calls.clear();
  }

  // The calls since the last look.
  std::vector<std::string> calls() { return std::exchange(engine.calls, {}); }

  // Members are destroyed in reverse order, so the engine and its UseEngine must stand before the
  // host, whose teardown still calls them.
  RecordingEngine engine;
  UseEngine use{engine};
  std::unique_ptr<NativeHost> host;
  // Two separate channels let a test tell which of two senders an event reached.
  std::pair<ov_host::HostEventSender, ov_host::HostEventReceiver> first = ov_host::unbounded_channel<HostEvent>();
  std::pair<ov_host::HostEventSender, ov_host::HostEventReceiver> second = ov_host::unbounded_channel<HostEvent>();
};

TEST_F(EventSlotsTest, ASenderHearsEveryListenerAndTheFacade) {
  ASSERT_TRUE(host->set_event_sender(first.first));
  EXPECT_EQ(calls(), std::vector<std::string>(std::begin(kSenderCalls), std::end(kSenderCalls)));

  // The kind is followed by three distinct numbers, 5, 1 and 2, so swapped fields would show in
  // the expected EvalEvent.
  const ov_eval_event eval{sizeof(ov_eval_event), OV_EVAL_EVENT_KIND, 5, 1, 2};
  engine.fire("frame_timed", &kTimed);
  engine.fire("eval_event", &eval);
  // The facade doesn't know notification 42. It must surface as an Internal media error instead of
  // vanishing, and must come third, after the two listener events.
  engine.notify(42, "{}");
  EXPECT_EQ(first.second.drain(),
            (std::vector<HostEvent>{ov_host::event::FrameTimed{4.0}, ov_host::EvalEvent{5, 1, 2},
                                    ov_host::event::MediaError{{HostErrorKind::Internal, "unknown native media event"}}}));
}

// Replacing a sender installs the complete new set first and cancels the old one afterwards, so
// there is no moment without a listener.
TEST_F(EventSlotsTest, ANewSenderIsInPlaceBeforeTheOldOneGoes) {
  ASSERT_TRUE(host->set_event_sender(first.first));
  calls();
  ASSERT_TRUE(host->set_event_sender(second.first));
  std::vector<std::string> expected(std::begin(kSenderCalls), std::end(kSenderCalls));
  // The old subscription goes before the three old listeners, the reverse of the order in which
  // they were installed.
  expected.insert(expected.end(), {"media_cancel", "listener_cancel", "listener_cancel", "listener_cancel"});
  EXPECT_EQ(calls(), expected);

  // The returned count is the number of listeners reached: 2 would mean the old one was still
  // active, 0 that the new one was lost.
  EXPECT_EQ(engine.fire("frame_timed", &kTimed), 1u);
  EXPECT_EQ(engine.notify(OV_MEDIA_NOTIFICATION_SCREEN_SOURCES, R"({"sources":[]})"), 1u);
  EXPECT_TRUE(first.second.drain().empty());
  // One timed frame and one screen notification make the two events.
  EXPECT_EQ(second.second.drain().size(), 2u);

  // Removing releases everything, and removing again is no fault.
  ASSERT_TRUE(host->set_event_sender(std::nullopt));
  ASSERT_TRUE(host->set_event_sender(std::nullopt));
  // Both removals are covered by this one list: four cancels from the first, and no call at all
  // from the second.
  EXPECT_EQ(calls(), (std::vector<std::string>{"media_cancel", "listener_cancel", "listener_cancel",
                                               "listener_cancel"}));
  EXPECT_EQ(engine.fire("frame_timed", &kTimed) + engine.notify(0, "{}"), 0u);
}

// Each case installs a working sender, then makes the engine refuse part of the second
// installation. What was already added must be rolled back and the first sender left alone.
TEST_F(EventSlotsTest, AFailedInstallLeavesTheHostAsItWas) {
  struct Case {
    const char* name;
    // Applied only after the first sender is in place, so the refusal hits the replacement and not
    // the setup.
    std::function<void(RecordingEngine&)> arrange;
    HostError error;
    std::vector<std::string> calls;
  };
  // The number of cancels follows from how far the installation got. A refusal at the second
  // listener leaves one to undo; a refusal at the subscription leaves three. A subscription that
  // yields no handle counts as a failure too, though no status is set for it. No list holds
  // media_cancel, because the first subscription must not be touched.
  const Case cases[] = {
      {"a listener refused",
       [](RecordingEngine& e) { e.statuses["on_eval_event"] = OV_STATUS_INTERNAL; },
       {HostErrorKind::Internal, "the engine says no"},
       {"on_media_event", "on_eval_event", "listener_cancel"}},
      {"the subscription refused",
       [](RecordingEngine& e) { e.statuses["media_subscribe"] = OV_STATUS_BUSY; },
       {HostErrorKind::Busy, "the engine says no"},
       {"on_media_event", "on_eval_event", "on_frame_timed", "media_subscribe", "listener_cancel", "listener_cancel",
        "listener_cancel"}},
      {"no subscription handle",
       [](RecordingEngine& e) { e.subscribe_returns_no_handle = true; },
       {HostErrorKind::Internal, "the engine says no"},
       {"on_media_event", "on_eval_event", "on_frame_timed", "media_subscribe", "listener_cancel", "listener_cancel",
        "listener_cancel"}},
  };
  for (const Case& c : cases) {
    // A fresh engine for each case keeps the refusals arranged for one case from leaking into the
    // next.
    RecordingEngine fresh;
    UseEngine using_fresh(fresh);
    auto installed = NativeHost::create(false, fresh.api()).value();
    ASSERT_TRUE(installed->set_event_sender(first.first));
    fresh.calls.clear();
    c.arrange(fresh);

    const auto refused = installed->set_event_sender(second.first);
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error(), c.error) << c.name;
    EXPECT_EQ(fresh.calls, c.calls) << c.name;
    // The first sender still hears everything.
    EXPECT_EQ(fresh.active("frame_timed") + fresh.active("media_event") + fresh.active("subscription"), 3u) << c.name;
    fresh.fire("frame_timed", &kTimed);
    // Draining also empties the channel, which the cases share, so the next one again expects
    // exactly one event.
    EXPECT_EQ(first.second.drain().size(), 1u) << c.name;
    EXPECT_TRUE(second.second.drain().empty()) << c.name;
  }
}

TEST_F(EventSlotsTest, TheTestHookSenderIsRefusedWhereTheEngineHasNoHooks) {
  engine.statuses["on_first_drawable"] = OV_STATUS_UNSUPPORTED;
  engine.message = "QA test hooks are not available in this build";
  // The kind is Internal although the status is OV_STATUS_UNSUPPORTED, so this path doesn't use
  // the usual translation of statuses into kinds.
  EXPECT_EQ(host->set_qa_event_sender(first.first).error(),
            (HostError{HostErrorKind::Internal, "QA test hooks are not available in this build"}));
  EXPECT_EQ(engine.active("first_drawable"), 0u);

  // The same host is tried again once the engine accepts, which shows that the refusal left
  // nothing behind that blocks a later installation.
  engine.statuses.clear();
  ASSERT_TRUE(host->set_qa_event_sender(first.first));
  // This event carries no record, so the listener must cope with a null payload.
  EXPECT_EQ(engine.fire("first_drawable", nullptr), 1u);
  EXPECT_EQ(first.second.drain(), (std::vector<HostEvent>{ov_host::event::FirstDrawable{}}));
  ASSERT_TRUE(host->set_qa_event_sender(std::nullopt));
  EXPECT_EQ(engine.active("first_drawable"), 0u);
}

TEST_F(EventSlotsTest, NothingIsHeardAfterTheHostGoes) {
  ASSERT_TRUE(host->set_event_sender(first.first));
  ASSERT_TRUE(host->set_qa_event_sender(second.first));
  calls();
  host.reset();
  const auto gone = calls();
  // Only the two ends are fixed: the media object goes first and the host last. The order of the
  // cancels in between is left open.
  EXPECT_EQ(gone.front(), "media_destroy");
  EXPECT_EQ(gone.back(), "host_destroy");
  for (const char* kind : {"media_event", "eval_event", "frame_timed", "first_drawable", "subscription"}) {
    EXPECT_EQ(engine.active(kind), 0u) << kind;
  }
}

// ---- Completions ----

struct Delivered {
  // Results are collected in vectors rather than single slots, so a callback that runs twice shows
  // up as a wrong size.
  std::vector<ov_host::HostResult<ov_host::RenderedImages>> images;
  std::vector<ov_host::HostResult<bool>> picks;
  ov_host::RenderedImagesDone images_done() {
    // The callback holds a pointer to this object. The tests therefore finish their requests, or
    // reset the host, before their Delivered goes out of scope.
    return [this](ov_host::HostResult<ov_host::RenderedImages> r) { images.push_back(std::move(r)); };
  }
  ov_host::ThumbnailSourcePicked pick_done() {
    return [this](ov_host::HostResult<bool> r) { picks.push_back(std::move(r)); };
  }
};

TEST_F(EventSlotsTest, ThumbnailsArriveOnceWithAnEntryPerLook) {
  Delivered delivered;
  ASSERT_TRUE(host->render_thumbnails({}, 64, 48, delivered.images_done()));
  // The answer is already there when the call returns, without the engine having been asked.
  ASSERT_EQ(delivered.images.size(), 1u);
  EXPECT_TRUE(delivered.images[0]->empty());
  EXPECT_TRUE(calls().empty());

  const std::vector<ov_host::Values> looks(3);
  ASSERT_TRUE(host->render_current_frame(looks, 64, 48, delivered.images_done()));
  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_TRUE(engine.requests[0].current_frame);
  EXPECT_EQ(engine.requests[0].sets, 3u);
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
  // Three looks, three records: real bytes, a pointer with length zero, and a null pointer. The
  // last two must both become empty entries.
  engine.complete_thumbnails(0, OV_STATUS_OK,
                             {{sizeof(ov_thumbnail_image), 0, png, 4},
                              {sizeof(ov_thumbnail_image), 0, png, 0},
                              {sizeof(ov_thumbnail_image), 0, nullptr, 0}});
  EXPECT_TRUE(engine.requests[0].destroyed);
  // Completing the same request again must add nothing: the total stays at 2, one answer for the
  // empty request and one for this one.
  engine.complete_thumbnails(0, OV_STATUS_OK, {});
  ASSERT_EQ(delivered.images.size(), 2u);
  EXPECT_EQ(*delivered.images[1], (ov_host::RenderedImages{std::vector<std::uint8_t>(png, png + 4), std::nullopt,
                                                           std::nullopt}));

  ASSERT_TRUE(host->render_thumbnails(looks, 64, 48, delivered.images_done()));
  EXPECT_FALSE(engine.requests[1].current_frame);
  engine.complete_thumbnails(1, OV_STATUS_CANCELLED, {});
  ASSERT_EQ(delivered.images.size(), 3u);
  EXPECT_EQ(delivered.images[2].error(), (HostError{HostErrorKind::Cancelled, "thumbnail rendering cancelled"}));

  engine.statuses["render_thumbnails"] = OV_STATUS_INVALID_ARGUMENT;
  EXPECT_EQ(host->render_thumbnails(looks, 4, 48, delivered.images_done()).error().kind,
            HostErrorKind::InvalidArgument);
  // The refusal came back as the return value, so the callback must not have run and the count
  // stays at 3.
  EXPECT_EQ(delivered.images.size(), 3u);
}

TEST_F(EventSlotsTest, APickAnswersOnceWhetherItFoundAPicture) {
  Delivered delivered;
  ASSERT_TRUE(host->pick_thumbnail_source(delivered.pick_done()));
  ASSERT_TRUE(host->pick_thumbnail_source(delivered.pick_done()));
  // Two picks may be pending together, and each completion must find its own record: the first is
  // cancelled, the second succeeds.
  engine.complete_pick(0, OV_STATUS_CANCELLED, false);
  engine.complete_pick(1, OV_STATUS_OK, true);
  ASSERT_EQ(delivered.picks.size(), 2u);
  EXPECT_EQ(delivered.picks[0].error(), (HostError{HostErrorKind::Cancelled, "thumbnail source superseded"}));
  EXPECT_TRUE(*delivered.picks[1]);
  // One destroy for each answered pick, including the cancelled one.
  EXPECT_EQ(engine.count("representative_request_destroy"), 2u);

  engine.statuses["pick_thumbnail_source"] = OV_STATUS_INVALID_ARGUMENT;
  EXPECT_FALSE(host->pick_thumbnail_source(delivered.pick_done()));
  EXPECT_EQ(delivered.picks.size(), 2u);
}

TEST_F(EventSlotsTest, RequestsInFlightAreCancelledOnceWhenTheHostGoes) {
  Delivered delivered;
  const std::vector<ov_host::Values> looks(1);
  ASSERT_TRUE(host->render_thumbnails(looks, 16, 16, delivered.images_done()));
  ASSERT_TRUE(host->pick_thumbnail_source(delivered.pick_done()));
  ASSERT_TRUE(host->render_current_frame(looks, 16, 16, delivered.images_done()));
  // The third request finishes first, so its result becomes images[0]; the first request is
  // cancelled with the host and becomes images[1].
  engine.complete_thumbnails(2, OV_STATUS_OK, {{sizeof(ov_thumbnail_image), 0, nullptr, 0}});
  host.reset();

  ASSERT_EQ(delivered.images.size(), 2u);
  // This checks that the request succeeded, not that it holds a picture: its only entry is empty.
  EXPECT_TRUE(delivered.images[0]);
  EXPECT_EQ(delivered.images[1].error().kind, HostErrorKind::Cancelled);
  ASSERT_EQ(delivered.picks.size(), 1u);
  EXPECT_EQ(delivered.picks[0].error().kind, HostErrorKind::Cancelled);
  for (const auto& request : engine.requests) EXPECT_TRUE(request.destroyed);
  // The engine's late answers reach nobody.
  engine.complete_thumbnails(0, OV_STATUS_OK, {});
  engine.complete_pick(1, OV_STATUS_OK, true);
  // Two image answers and one pick make 3, so the late completions added none.
  EXPECT_EQ(delivered.images.size() + delivered.picks.size(), 3u);
}

}  // namespace
}  // namespace ov_host_native::testing

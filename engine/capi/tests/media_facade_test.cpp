// The media facade: one per host, subscriptions and their delivery, the
// refresh timer's rates, the writer of its documents and the renderer's
// reports into it.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "clips.h"
#include "host.h"
#include "host_fixture.h"
#include "media_json.h"

namespace orvelune::capi::testing {
namespace {

using namespace std::chrono_literals;

// Exercises the media facade both through its C calls and directly through the MediaState behind
// it. The fixture replaces the facade's documents with tiny ones that name their kind, and a
// Subscriber keeps copies of what its callback gets. Tests then cause deliveries in several ways:
// calling notify or tick by hand, invoking the renderer's callbacks as the renderer would, or
// pumping the main queue until the real timer fires. Expected JSON texts have their keys in
// alphabetical order, because nlohmann::json sorts the keys of an object.
struct Received {
  std::uint32_t kind;
  std::string document;
};

// Keeps what it receives; cancels a subscription from inside its callback
// when asked to.
struct Subscriber {
  std::vector<Received> received;
  ov_media_subscription* cancelOnDelivery = nullptr;

  static void deliver(void* ctx, const ov_media_notification* n) {
    auto& self = *static_cast<Subscriber*>(ctx);
    EXPECT_EQ(n->size, sizeof(ov_media_notification));
    EXPECT_EQ(n->document.size, sizeof(ov_string));
    // Recorded before any cancelling, so a subscriber that cancels itself still counts the
    // delivery that made it do so. The copy uses the given length and stays readable after the
    // callback has returned.
    self.received.push_back({n->kind, std::string(n->document.data, n->document.length)});
    if (self.cancelOnDelivery != nullptr) {
      EXPECT_EQ(ov_media_cancel(self.cancelOnDelivery), OV_STATUS_OK);
      // Cleared so that a later delivery does not cancel the same handle a second time.
      self.cancelOnDelivery = nullptr;
    }
  }
  std::size_t count(std::uint32_t kind) const {
    std::size_t n = 0;
    for (const auto& r : received) n += r.kind == kind;
    return n;
  }
};

// Every document names its kind, so deliveries can be told apart.
MediaDocuments namingDocuments() {
  MediaDocuments documents;
  // The flag goes into the document, which lets a test tell the timer's sound ({"audio":true})
  // from the renderer's own report ({"audio":false}).
  documents.audio = [](MediaState&, bool withHits) { return nlohmann::json{{"audio", withHits}}; };
  documents.live = [](MediaState& s) {
    // Slot 0 holds the live source's message and slot 1 that of Source B. A missing message
    // becomes an empty text, so the document is an object either way.
    return nlohmann::json{{"live", s.endedMessages[0].value_or("")}};
  };
  documents.output = [](MediaState&) { return nlohmann::json{{"output", true}}; };
  documents.recording = [](MediaState& s) {
    // Both keys are present even when only one value is set: a failure without a file reads
    // {"error":"...","path":""}.
    return nlohmann::json{{"path", s.recordingPath.value_or("")}, {"error", s.recordingError.value_or("")}};
  };
  return documents;
}

class MediaFacadeTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_EQ(ov_media_create(host, &media), OV_STATUS_OK) << lastError();
    ASSERT_NE(media, nullptr);
    // Must come before the first subscription, or deliveries would carry the real documents
    // instead of the ones compared here.
    media->state->documents = namingDocuments();
  }
  void TearDown() override {
    // The facade goes before its host. Tests that already destroyed it leave media null, which
    // ov_media_destroy accepts.
    ov_media_destroy(media);
    HostTest::TearDown();
  }
  // The subscriber's address is the callback's context, so it must stay in place until the
  // subscription is cancelled or nothing more is delivered.
  ov_media_subscription* subscribe(Subscriber& subscriber) {
    ov_media_subscription* subscription = nullptr;
    EXPECT_EQ(ov_media_subscribe(media, &Subscriber::deliver, &subscriber, &subscription), OV_STATUS_OK);
    return subscription;
  }
  MediaState& state() { return *media->state; }

  ov_media* media = nullptr;
};

TEST_F(MediaFacadeTest, AHostHasOneFacadeAtATime) {
  // Starts as a non-null dummy that is never dereferenced, so the null check below proves that the
  // refused call overwrote it.
  ov_media* second = reinterpret_cast<ov_media*>(this);
  EXPECT_EQ(ov_media_create(host, &second), OV_STATUS_BUSY);
  EXPECT_EQ(lastError(), "host already has a media facade");
  EXPECT_EQ(second, nullptr);
  // Destroying the first facade frees the host's place for one, and the same call that was just
  // refused as busy now succeeds.
  ov_media_destroy(media);
  media = nullptr;
  ASSERT_EQ(ov_media_create(host, &media), OV_STATUS_OK);
  EXPECT_EQ(host->mediaState, media->state);

  EXPECT_EQ(ov_media_create(nullptr, &second), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "host/out is NULL");
  EXPECT_EQ(ov_media_create(host, nullptr), OV_STATUS_INVALID_ARGUMENT);
  ov_media_destroy(nullptr);
}

TEST_F(MediaFacadeTest, AFacadeWhoseHostIsGoneRefusesEverything) {
  Subscriber subscriber;
  ov_media_subscription* subscription = subscribe(subscriber);
  ov_host_destroy(host);
  // The host was destroyed here by the test itself, so the fixture must not keep the stale
  // pointer.
  host = nullptr;
  EXPECT_EQ(checkedMedia(media), nullptr);
  EXPECT_EQ(failDeadMedia(), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "media or its host is no longer alive");
  ov_media_subscription* late = nullptr;
  EXPECT_EQ(ov_media_subscribe(media, &Subscriber::deliver, &subscriber, &late), OV_STATUS_INVALID_ARGUMENT);
  // Subscribing reports a dead facade with its own message, not with the one failDeadMedia sets.
  EXPECT_EQ(lastError(), "invalid subscription");
  EXPECT_EQ(late, nullptr);
  // The subscription has not been cancelled yet, so it is the end of the host that stopped the
  // timer.
  EXPECT_FALSE(state().timerRunning());
  // Subscriptions are still cancelled, the facade still destroyed.
  EXPECT_EQ(ov_media_cancel(subscription), OV_STATUS_OK);
  ov_media_destroy(media);
  media = nullptr;
}

TEST_F(MediaFacadeTest, SubscriptionsAreCancelledAfterTheFacadeToo) {
  Subscriber subscriber;
  ov_media_subscription* subscription = subscribe(subscriber);
  ov_media_destroy(media);
  media = nullptr;
  // The handle outlives the facade: the caller still owns it and has to be able to give it back in
  // either order.
  EXPECT_EQ(ov_media_cancel(subscription), OV_STATUS_OK);
  EXPECT_EQ(ov_media_cancel(nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "subscription is NULL");
  ov_media_subscription* none = nullptr;
  EXPECT_EQ(ov_media_subscribe(nullptr, &Subscriber::deliver, &subscriber, &none), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid subscription");
}

TEST_F(MediaFacadeTest, TheTimerRunsWhileSomebodySubscribes) {
  Subscriber first, second;
  ov_media_subscription* a = subscribe(first);
  ov_media_subscription* b = subscribe(second);
  EXPECT_TRUE(state().timerRunning());
  EXPECT_EQ(ov_media_cancel(a), OV_STATUS_OK);
  EXPECT_TRUE(state().timerRunning());
  EXPECT_EQ(ov_media_cancel(b), OV_STATUS_OK);
  // Only the last cancel stops the timer; the one before left it running for the other subscriber.
  EXPECT_FALSE(state().timerRunning());
  b = subscribe(second);
  ASSERT_TRUE(state().timerRunning());
  // It really runs on the main queue.
  ASSERT_TRUE(mainQueue().pumpUntil([&] { return second.count(OV_MEDIA_NOTIFICATION_RECORDING) > 0; }, 5s));
  EXPECT_GT(second.count(OV_MEDIA_NOTIFICATION_AUDIO), 0u);
  // Nothing pumped the queue earlier, so the first entry comes from the first tick, which sends
  // sound ahead of the other kinds.
  EXPECT_EQ(second.received.front().document, R"({"audio":true})");
  EXPECT_EQ(ov_media_cancel(b), OV_STATUS_OK);
}

TEST_F(MediaFacadeTest, ASubscriberMayCancelItselfDuringADelivery) {
  Subscriber first, second;
  ov_media_subscription* a = subscribe(first);
  ov_media_subscription* b = subscribe(second);
  // The first subscriber removes itself in the middle of a delivery. The loop has to go on to the
  // second one, hence 1 document against 2 after two notifications.
  first.cancelOnDelivery = a;
  state().notify(OV_MEDIA_NOTIFICATION_OUTPUT);
  state().notify(OV_MEDIA_NOTIFICATION_OUTPUT);
  EXPECT_EQ(first.received.size(), 1u);
  EXPECT_EQ(second.received.size(), 2u);
  // Cancelling a later subscriber from an earlier one keeps it from this
  // delivery already.
  Subscriber third;
  ov_media_subscription* c = subscribe(third);
  second.cancelOnDelivery = c;
  state().notify(OV_MEDIA_NOTIFICATION_OUTPUT);
  EXPECT_EQ(third.received.size(), 0u);
  // Only b is left to cancel, as a and c were cancelled inside callbacks.
  EXPECT_EQ(ov_media_cancel(b), OV_STATUS_OK);
}

// Ticks of the refresh timer, driven by hand on a clock moved by hand.
TEST_F(MediaFacadeTest, SoundIsSentEveryTickTheRestFourTimesASecond) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "normal");
    auto clock = std::make_shared<media::ManualClock>(100);
    // A state of its own, apart from the fixture's facade, so that the manual clock decides what
    // is due.
    auto ticking = std::make_shared<MediaState>(host->renderer, host->mediaSlot, host->thumbnailSource,
                                                exec::mainQueue(), clock);
    ticking->documents = namingDocuments();
    ticking->fastRefresh = fast;
    Subscriber subscriber;
    // Added directly instead of through ov_media_subscribe, so the deliveries counted come from
    // the tick() calls below.
    ticking->subscriptions.push_back(std::make_shared<Subscription>(Subscription{true, &Subscriber::deliver, &subscriber}));
    const int rate = fast ? 120 : 30;
    for (int i = 0; i < rate; ++i) {
      ticking->tick();
      // Advancing after the tick puts the ticks at 100 up to just under 101, one simulated second.
      // At four a second the slower kinds fall due near 0, 0.25, 0.5 and 0.75; a further tick at
      // 101 could bring a fifth.
      clock->advance(1.0 / rate);
    }
    EXPECT_EQ(subscriber.count(OV_MEDIA_NOTIFICATION_AUDIO), std::size_t(rate));
    for (const auto kind : {OV_MEDIA_NOTIFICATION_LIVE, OV_MEDIA_NOTIFICATION_OUTPUT, OV_MEDIA_NOTIFICATION_RECORDING}) {
      EXPECT_EQ(subscriber.count(kind), 4u) << kind;
    }
    // No ov_media owns this state, so it is ended by hand before the subscriber it points to
    // leaves scope.
    invalidateMediaState(ticking);
  }
}

TEST_F(MediaFacadeTest, OnlyObjectsAndArraysAreSent) {
  Subscriber subscriber;
  ov_media_subscription* subscription = subscribe(subscriber);
  state().documents.output = [](MediaState&) { return nlohmann::json("a bare text"); };
  // Empties the last error, so the message checked below can only come from this notify, which is
  // not checked through a status.
  fail(OV_STATUS_OK, "");
  state().notify(OV_MEDIA_NOTIFICATION_OUTPUT);
  EXPECT_EQ(subscriber.received.size(), 0u);
  EXPECT_EQ(lastError(), "a document must be a JSON object or array at its top level");

  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the text cannot be
  // written as JSON.
  state().documents.output = [](MediaState&) { return nlohmann::json{{"name", std::string("\xC3\x28")}}; };
  state().notify(OV_MEDIA_NOTIFICATION_OUTPUT);
  EXPECT_EQ(subscriber.received.size(), 0u);
  EXPECT_NE(lastError().find("UTF-8"), std::string::npos) << lastError();

  // The writer of single documents takes bare values.
  const ov_string text = json(nlohmann::json("a bare text"));
  ASSERT_NE(text.data, nullptr);
  EXPECT_EQ(std::string(text.data, text.length), R"("a bare text")");
  ov_string_free(text);
  // Text that cannot be written comes back as null data, so there is nothing to free.
  const ov_string refused = json(nlohmann::json(std::string("\xC3\x28")));
  EXPECT_EQ(refused.data, nullptr);
  EXPECT_EQ(ov_media_cancel(subscription), OV_STATUS_OK);
}

// A recording goes on across loads: its report counts whatever was loaded
// since it started.
TEST_F(MediaFacadeTest, RecordingReportsSurviveNewMedia) {
  Subscriber subscriber;
  ov_media_subscription* subscription = subscribe(subscriber);
  const std::string still =
      media::test::makeClip("still", "-f lavfi -i \"testsrc2=s=16x12\" -frames:v 1", ".png").string();
  auto& renderer = *host->renderer;

  ASSERT_EQ(ov_host_load_media(host, still.data(), still.size()), OV_STATUS_OK);
  // Called directly, as no recording is running. Of the error only its message reaches the
  // document.
  renderer.onRecordingFailed(Error{"test", 1, "the disk is full"});
  ASSERT_EQ(subscriber.received.size(), 1u);
  EXPECT_EQ(subscriber.received[0].document, R"({"error":"the disk is full","path":""})");
  // A new load forgets what the last recording left.
  ASSERT_EQ(ov_host_load_media(host, still.data(), still.size()), OV_STATUS_OK);
  EXPECT_FALSE(state().recordingError);
  // Two loads, two requests: each load raises the count for slot 0.
  EXPECT_EQ(state().startRequests[0], 2u);

  renderer.onRecordingChanged(true, {}, std::nullopt);
  ASSERT_EQ(ov_host_load_media(host, still.data(), still.size()), OV_STATUS_OK);
  renderer.onRecordingChanged(false, "/tmp/take.mov", std::nullopt);
  // Three in total: the failure, the start and the stop. The loads in between sent nothing to the
  // subscriber.
  ASSERT_EQ(subscriber.received.size(), 3u);
  EXPECT_EQ(subscriber.received[2].document, R"({"error":"","path":"/tmp/take.mov"})");
  EXPECT_EQ(state().recordingPath, "/tmp/take.mov");
  EXPECT_EQ(ov_media_cancel(subscription), OV_STATUS_OK);
}

TEST_F(MediaFacadeTest, TheRendererReportsIntoTheFacadeUntilItEnds) {
  Subscriber subscriber;
  ov_media_subscription* subscription = subscribe(subscriber);
  auto& renderer = *host->renderer;
  renderer.onLiveSourceEnded("The camera was disconnected.");
  renderer.onSourceBEnded("The window closed.");
  renderer.onOutputsChanged();
  renderer.onAudioChanged();
  ASSERT_EQ(subscriber.received.size(), 4u);
  EXPECT_EQ(subscriber.received[0].document, R"({"live":"The camera was disconnected."})");
  EXPECT_EQ(state().endedMessages[1], "The window closed.");
  // The fourth report is the sound, without hits this time, unlike the timer's.
  EXPECT_EQ(subscriber.received[3].document, R"({"audio":false})");

  mediaClearHitBaseline(*host);
  EXPECT_FALSE(state().baselineRequest);
  mediaClearSourceB(*host);
  EXPECT_EQ(state().startRequests[1], 1u);

  ov_media_destroy(media);
  media = nullptr;
  // The callbacks must be empty once the facade ends, since the renderer lives on with the host
  // and would otherwise call into a finished state.
  EXPECT_FALSE(renderer.onLiveSourceEnded);
  EXPECT_FALSE(renderer.onSourceBEnded);
  EXPECT_FALSE(renderer.onOutputsChanged);
  EXPECT_FALSE(renderer.onAudioChanged);
  EXPECT_FALSE(renderer.onRecordingFailed);
  EXPECT_FALSE(renderer.onRecordingChanged);
  EXPECT_FALSE(renderer.onTransportSeek);
  // The Source B service still counts on an ended facade.
  mediaClearSourceB(*host);
  // Read through the host because media is null by now and state() would dereference it. The host
  // still holds the state, and the count goes from 1 to 2.
  EXPECT_EQ(host->mediaState->startRequests[1], 2u);
  EXPECT_EQ(ov_media_cancel(subscription), OV_STATUS_OK);
}

}  // namespace
}  // namespace orvelune::capi::testing

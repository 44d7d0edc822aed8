// Listeners with snapshot delivery, the evaluation-event queue and the
// evaluator's install, evaluation and release.
#include <vector>

#include "host.h"
#include "host_fixture.h"

namespace orvelune::capi::testing {
namespace {

// One log shared by several callbacks. The frame listeners append to the first three lists in
// step, so equal positions belong to the same delivery; the event callback fills only the keys.
struct Calls {
  std::vector<std::string> order;
  std::vector<double> milliseconds;
  std::vector<std::uint32_t> flags;
  std::vector<std::uint64_t> keys;
};

// The address of this struct is the callback's ctx, so it has to stay in place while the listener
// is registered. The pointers for cancelling and late registration are each used once and then
// cleared.
struct Listener {
  Calls* calls;
  std::string name;
  ov_listener* handle = nullptr;
  ov_listener* cancels = nullptr;  // also itself
  ov_host_handle* host = nullptr;         // registers a late listener once
  Listener* late = nullptr;
};

// The name is logged before anything is cancelled or registered, so a listener that cancels itself
// still appears in the delivery that called it.
void heard(void* ctx, const void* record) {
  auto& l = *static_cast<Listener*>(ctx);
  l.calls->order.push_back(l.name);
  const auto& timed = *static_cast<const ov_frame_timed*>(record);
  EXPECT_EQ(timed.size, sizeof(ov_frame_timed));
  l.calls->milliseconds.push_back(timed.gpu_milliseconds);
  l.calls->flags.push_back(timed.flags);
  // Cancelling happens in the middle of a delivery, which is the case under test. Clearing the
  // pointer keeps the next delivery from cancelling the same handle again.
  if (l.cancels != nullptr) {
    ov_listener_cancel(l.cancels);
    l.cancels = nullptr;
  }
  if (l.host != nullptr) {
    // The new listener joins while the walk is under way. Its handle is kept in the late listener
    // itself, and clearing the host below stops a second registration on the next frame.
    l.late->handle = ov_host_on_frame_timed(l.host, heard, l.late);
    l.host = nullptr;
  }
}

TEST_F(HostTest, DeliveryWalksASnapshotThatCancellationsRespect) {
  Calls calls;
  Listener a{&calls, "a"}, b{&calls, "b"}, c{&calls, "c"}, d{&calls, "d"}, late{&calls, "late"};
  a.handle = ov_host_on_frame_timed(host, heard, &a);
  b.handle = ov_host_on_frame_timed(host, heard, &b);
  c.handle = ov_host_on_frame_timed(host, heard, &c);
  d.handle = ov_host_on_frame_timed(host, heard, &d);
  ASSERT_TRUE(a.handle && b.handle && c.handle && d.handle);
  // These links can be set only now, because they need the handles that registration returned.
  a.cancels = a.handle;  // itself
  b.cancels = c.handle;  // one later in the walk
  d.host = host;
  d.late = &late;

  host->renderer->onFrameTimed({2.5, true, false});
  // a cancels itself after being logged, b cancels c before its turn, and d registers the late
  // listener, which is not in the snapshot being walked. That leaves a, b and d.
  EXPECT_EQ(calls.order, (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(calls.milliseconds.front(), 2.5);
  EXPECT_EQ(calls.flags.front(), OV_FRAME_LATEST);
  calls.order.clear();
  calls.flags.clear();
  host->renderer->onFrameTimed({3.0, false, true});
  EXPECT_EQ(calls.flags.front(), OV_FRAME_DRAWN_SMALLER);
  // On the second frame a and c are gone, and the late listener comes last because it registered
  // last.
  EXPECT_EQ(calls.order, (std::vector<std::string>{"b", "d", "late"}));
  // The host has let go of the cancelled handles too: b, d and the late listener remain.
  EXPECT_EQ(host->handles.size(), 3u);

  // Cancelling a null handle has to be harmless, whereas registering a null function is refused
  // with a message.
  ov_listener_cancel(nullptr);
  EXPECT_EQ(ov_host_on_frame_timed(host, nullptr, nullptr), nullptr);
  EXPECT_EQ(lastError(), "fn is NULL");
}

// Only the key differs between events, as the queue tells repeats apart by it in these tests.
ov_eval_event event(std::uint64_t key) { return ov_eval_event{sizeof(ov_eval_event), OV_EVAL_EVENT_KIND, key, 1.0, 0.5}; }

void heardEvent(void* ctx, const void* record) {
  static_cast<Calls*>(ctx)->keys.push_back(static_cast<const ov_eval_event*>(record)->key);
}

TEST_F(HostTest, EvaluationEventsAreQueuedFourAtATimeWithoutRepeats) {
  Calls calls;
  ASSERT_TRUE(ov_host_on_eval_event(host, heardEvent, &calls));
  struct Case {
    const char* name;
    std::vector<std::uint64_t> offered, delivered;
  };
  // The cases share one host, so their order matters. In the first, the fifth key finds four
  // waiting and is dropped. In the second, a key is dropped only when it equals the one just
  // before it, so 10 comes back after 11. The third starts with 10, the last key of the second,
  // and so delivers only 12.
  const Case cases[] = {
      {"five distinct keys", {1, 2, 3, 4, 5}, {1, 2, 3, 4}},
      {"a repeated key", {10, 10, 11, 10}, {10, 11, 10}},
      // The last key survives the delivery before it.
      {"the last key again later", {10, 12}, {12}},
  };
  for (const Case& c : cases) {
    calls.keys.clear();
    for (const std::uint64_t key : c.offered) host->eval->enqueue(event(key));
    // Enqueueing must not call the listener itself; delivery waits for the scheduled turn that
    // pump runs.
    EXPECT_TRUE(calls.keys.empty()) << c.name;
    pump();
    EXPECT_EQ(calls.keys, c.delivered) << c.name;
  }

  // Invalidating the preview delivers at once; the scheduled turn finds
  // nothing left.
  calls.keys.clear();
  host->eval->enqueue(event(20));
  EXPECT_EQ(ov_host_invalidate_preview(host), OV_STATUS_OK);
  EXPECT_EQ(calls.keys, std::vector<std::uint64_t>{20});
  pump();
  EXPECT_EQ(calls.keys, std::vector<std::uint64_t>{20});

  // Events queued when the host goes reach nobody.
  host->eval->enqueue(event(21));
  ov_host_destroy(host);
  // The turn scheduled for key 21 still runs in the pump below, after the host is gone, so it must
  // cope with a host that no longer exists.
  host = nullptr;
  pump();
  EXPECT_EQ(calls.keys, std::vector<std::uint64_t>{20});
}

// Test side of an evaluator: it counts calls and releases and keeps what it was shown. Its own
// address is the ctx in the record, so it must outlive the installation.
struct Evaluator {
  int calls = 0;
  int released = 0;
  int flags = 0;
  bool writesEvent = false;
  Evaluator* mustBeReleased = nullptr;  // before this one is first called
  bool orderKept = true;
  ov_eval_request seen{};
  ov_eval_event presetEvent{};

  // The lambdas capture nothing, so they convert to plain C function pointers and reach the object
  // through ctx alone.
  ov_evaluator record() {
    return ov_evaluator{sizeof(ov_evaluator), 0,
                        [](void* ctx, ov_eval_request* request) {
                          auto& e = *static_cast<Evaluator*>(ctx);
                          ++e.calls;
                          if (e.mustBeReleased != nullptr && e.mustBeReleased->released != 1) e.orderKept = false;
                          // This copies the pointers in the request, not the arrays behind them,
                          // so the tests read only its plain numbers afterwards.
                          e.seen = *request;
                          // Taken before the event slot is overwritten below, so it shows what the
                          // host put there beforehand.
                          e.presetEvent = request->events[0];
                          // The arrays are written on every call, whatever the flags say. The
                          // returned flags alone decide which of them the host may use.
                          request->values[0] = 0;  // the look switched off
                          request->parameters[3] = 1.5;
                          request->program[3] = -1.5;
                          if (e.writesEvent) {
                            request->events[0] = ov_eval_event{sizeof(ov_eval_event), 1, 77, 4.0, 1.0};
                            // The count announces the event; writing the slot without it would
                            // leave the count at the 0 the host set.
                            request->event_count = 1;
                          }
                          return e.flags;
                        },
                        this, [](void* ctx) { ++static_cast<Evaluator*>(ctx)->released; }};
  }
};

TEST_F(HostTest, EvaluatorsAreReleasedOnceAndNeverCalledWithAnOldContext) {
  Evaluator first, second, third;
  ov_evaluator record = first.record();
  ASSERT_EQ(ov_host_set_evaluator(host, &record), OV_STATUS_OK);
  ASSERT_TRUE(host->renderer->parametersAtTime);

  // The same local record is overwritten while the first evaluator is installed, so the host has
  // to work from its own copy.
  record = second.record();
  record.size = 31;
  EXPECT_EQ(ov_host_set_evaluator(host, &record), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "ov_evaluator size is smaller than this version's");
  // A null function means clearing, and a ctx alongside it would have nobody to release it, so the
  // record is refused.
  ov_evaluator cleared{sizeof(ov_evaluator), 0, nullptr, &second, nullptr};
  EXPECT_EQ(ov_host_set_evaluator(host, &cleared), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "a cleared evaluator carries no ctx or release");
  host->renderer->parametersAtTime(1.0);
  EXPECT_EQ(first.calls, 1);  // still installed
  EXPECT_EQ(first.released, 0);

  // From here the second evaluator checks on each call that the first has already been released.
  second.mustBeReleased = &first;
  record = second.record();
  ASSERT_EQ(ov_host_set_evaluator(host, &record), OV_STATUS_OK);
  EXPECT_EQ(first.released, 1);
  host->renderer->parametersAtTime(1.0);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  EXPECT_TRUE(second.orderKept);

  EXPECT_EQ(ov_host_set_evaluator(host, nullptr), OV_STATUS_OK);
  // A count of exactly 1 also shows that the refused attempt with size 31 did not release this
  // ctx.
  EXPECT_EQ(second.released, 1);
  // With no evaluator the renderer's hook is empty again, rather than a function that answers
  // nothing.
  EXPECT_FALSE(host->renderer->parametersAtTime);

  record = third.record();
  ASSERT_EQ(ov_host_set_evaluator(host, &record), OV_STATUS_OK);
  ov_host_destroy(host);
  host = nullptr;
  EXPECT_EQ(third.released, 1);
  // Destroying the host releases the installed evaluator only; the two replaced earlier are not
  // released again.
  EXPECT_EQ(first.released + second.released, 2);
}

TEST_F(HostTest, AnEvaluationAnswersTheLookPushesBanksAndOffersItsEvent) {
  Calls calls;
  ASSERT_TRUE(ov_host_on_eval_event(host, heardEvent, &calls));
  Evaluator evaluator;
  ov_evaluator record = evaluator.record();
  ASSERT_EQ(ov_host_set_evaluator(host, &record), OV_STATUS_OK);
  auto& renderer = *host->renderer;

  evaluator.flags = 0;
  // The callback did write values, but flags of 0 mean none of them count, so the answer is empty.
  EXPECT_FALSE(renderer.parametersAtTime(2.25));
  EXPECT_EQ(evaluator.seen.size, sizeof(ov_eval_request));
  EXPECT_EQ(evaluator.seen.time, 2.25);
  EXPECT_EQ(evaluator.seen.count, OV_PARAM_COUNT);
  EXPECT_EQ(evaluator.seen.event_capacity, 1u);
  EXPECT_EQ(evaluator.seen.event_count, 0u);
  // The host offers room for one event, with its size already filled in and its key at 0.
  EXPECT_EQ(evaluator.presetEvent.size, sizeof(ov_eval_event));
  EXPECT_EQ(evaluator.presetEvent.key, 0u);

  evaluator.flags = OV_EVAL_VALUES;
  const auto values = renderer.parametersAtTime(2.5);
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), OV_PARAM_COUNT);
  EXPECT_EQ((*values)[0], 0.0);

  // Kept to show below that pushing the banks changes the preview, even though that call returns
  // no values.
  const std::uint64_t revision = renderer.previewSnapshot().revision;
  evaluator.flags = OV_EVAL_BANKS;
  evaluator.writesEvent = true;
  EXPECT_FALSE(renderer.parametersAtTime(3.0));
  EXPECT_GT(renderer.previewSnapshot().revision, revision);
  // The callback wrote 1.5 to the parameter bank and -1.5 to the program bank at the same index,
  // so the positive sign shows which bank the preview look took.
  EXPECT_FLOAT_EQ(renderer.previewSnapshot().look.exposure, 1.5f);
  pump();
  // The flags named only the banks, yet the event arrives: it is offered through its count and
  // goes through the same queue.
  EXPECT_EQ(calls.keys, std::vector<std::uint64_t>{77});
}

}  // namespace
}  // namespace orvelune::capi::testing

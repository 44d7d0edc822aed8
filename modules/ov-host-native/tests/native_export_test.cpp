// Movie exports against the recording engine: the records the engine gets,
// who owns the evaluator when, the session's controls, and the events that
// come back.
#include "native_export.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "host_on_recording_engine.h"

namespace ov_host_native::testing {
namespace {

using ov_host::ExportEvent;
using ov_host::ExportProgress;
using ov_host::HostError;
using ov_host::HostErrorKind;
namespace export_event = ov_host::export_event;

// Prepares export sessions over the recording engine, then plays the engine's part by calling the
// callbacks it was handed. `prepare` gives the host the request, a scripted evaluator and the
// channel's sender; `deliver` sends an event through the registered callback, and the test drains
// the receiver to see what came out. The evaluator is called through the record the engine
// received, so it is reached as a render would reach it. A session must be prepared before
// `deliver` or the evaluator record is used, because that is when the engine gets its function and
// context pointers.
struct ScriptedExportEvaluate : ov_host::ExportEvaluate {
  bool answer = true;
  bool throws = false;
  int calls = 0;
  // Starts at -1, a time no test passes, so a call that never arrived can't look like one at time
  // 0.
  double seen_time = -1;

  bool evaluate(double time, std::span<double, ov_schema::kParamCount> values) override {
    ++calls;
    seen_time = time;
    // Comes after the counter and the time are noted, so a throwing call still counts as one. The
    // failure test depends on that.
    if (throws) throw std::runtime_error("bad look");
    // Written before the answer is returned, so the slot changes even when the answer is false.
    values[0] = 0.25;
    return answer;
  }
};

class NativeExportTest : public HostOnRecordingEngine {
 protected:
  void SetUp() override {
    // The base class creates the host and clears the engine's calls, so it has to run before
    // anything uses either.
    HostOnRecordingEngine::SetUp();
    request.destination = "/exports/night \xc3\xa9.mp4";
    request.codec = ov_host::ExportCodec::H264;
  }

  ov_host::HostResult<std::unique_ptr<ov_host::ExportSession>> prepare(
      const std::optional<ov_host::ExportSource>& source = std::nullopt, bool with_evaluator = true) {
    // The sender stays in the fixture, so a test can prepare several sessions in turn and read
    // them all from one receiver.
    return host->prepare_export(source, request, with_evaluator ? evaluate : nullptr, channel.first);
  }

  // Delivers an engine event the way the engine does, to the context it got.
  void deliver(std::uint32_t kind, ov_status status = OV_STATUS_OK, std::string_view message = {},
               std::uint32_t flags = 0) {
    ov_export_event event{};
    event.size = sizeof event;
    event.kind = kind;
    event.status = status;
    event.flags = flags;
    // After the size come four flags, then the progress 1, the frame number 30 and 2.
    // `EngineEventsBecomeExportEvents` expects this as {1, 30, 2, true, true, false, true}, with
    // the numbers ahead of the flags.
    event.state = {sizeof(ov_export_state), 1, 1, 0, 1, 1, 30, 2};
    event.time = 0.4;
    // An empty message is sent as a null pointer with length 0, so the receiving side must cope
    // with null. Other messages go by pointer and length.
    event.message = message.empty() ? nullptr : message.data();
    event.message_length = message.size();
    static const std::uint8_t picture[] = {1, 2, 3};
    if (kind == OV_EXPORT_EVENT_PREVIEW) {
      event.picture = picture;
      event.picture_length = 3;
    }
    // The event lives on this function's stack and is gone when it returns, so the callback has to
    // copy whatever it puts in the channel.
    engine.export_fn(engine.export_ctx, &event);
  }

  ov_host::ExportRequest request;
  std::shared_ptr<ScriptedExportEvaluate> evaluate = std::make_shared<ScriptedExportEvaluate>();
  std::pair<ov_host::Sender<ExportEvent>, ov_host::Receiver<ExportEvent>> channel =
      ov_host::unbounded_channel<ExportEvent>();
};

TEST_F(NativeExportTest, TheConfigurationCarriesTheWholeRequest) {
  request.protected_inputs = {"/clips/a.mov", "/songs/b.wav"};
  request.feedback_warmup_seconds = 1.5;
  request.loop_blend_seconds = 0.5;
  request.overwrite_existing = true;
  request.background = true;
  request.preview = true;
  const auto session = prepare();
  ASSERT_TRUE(session);
  EXPECT_EQ(engine.calls, std::vector<std::string>{"export_create"});
  const ov_export_config& config = engine.export_config;
  // The fixed numbers pin the binary layout: 80 bytes for the configuration, 24 for a string and
  // 32 for the evaluator record. Adding a member to one of these structs shows up here.
  EXPECT_EQ(config.size, 80u);
  EXPECT_EQ(config.destination.size, 24u);
  EXPECT_EQ(engine.path, request.destination.native());
  EXPECT_EQ(config.codec, OV_EXPORT_H264);
  EXPECT_EQ(config.overwrite, 1);
  EXPECT_EQ(config.feedback_warmup_seconds, 1.5);
  EXPECT_EQ(config.loop_blend_seconds, 0.5);
  EXPECT_EQ(engine.protected_inputs, (std::vector<std::string>{"/clips/a.mov", "/songs/b.wav"}));
  EXPECT_EQ(config.paused, 0);
  EXPECT_EQ(config.background, 1);
  EXPECT_EQ(config.preview, 1);
  EXPECT_TRUE(engine.had_export_evaluator);
  EXPECT_EQ(engine.export_evaluator.size, 32u);
}

TEST_F(NativeExportTest, NoInputsAndNoEvaluatorPassNothing) {
  const auto session = prepare(std::nullopt, false);
  ASSERT_TRUE(session);
  // An empty input list must arrive as null with count 0, not as a pointer to nothing.
  EXPECT_EQ(engine.export_config.protected_inputs, nullptr);
  EXPECT_EQ(engine.export_config.protected_input_count, 0u);
  EXPECT_FALSE(engine.had_export_evaluator);
}

TEST_F(NativeExportTest, AnotherMovieGoesWithItsOwnLook) {
  ov_host::ExportSource source{"/clips/other.mov", {}};
  // The last slot: there are 709 values, as the failure test calls one fewer "708 values". A copy
  // that stopped short would lose exactly this one.
  source.values[708] = 0.75;
  const auto session = prepare(source);
  ASSERT_TRUE(session);
  EXPECT_EQ(engine.calls, std::vector<std::string>{"export_create_for_source"});
  EXPECT_EQ(engine.path, "/clips/other.mov");
  ASSERT_EQ(engine.source_values.size(), OV_PARAM_COUNT);
  EXPECT_EQ(engine.source_values[708], 0.75);
}

TEST_F(NativeExportTest, ARefusedExportLeavesTheEvaluatorAsItWas) {
  // The reference count shows ownership. A refused export must give back any reference it took for
  // the engine, or the evaluator would outlive its last real user.
  const long before = evaluate.use_count();
  engine.statuses = {{"export_create", OV_STATUS_UNAVAILABLE}};
  EXPECT_EQ(prepare().error(), (HostError{HostErrorKind::Unavailable, "the engine says no"}));
  EXPECT_EQ(evaluate.use_count(), before);

  engine.statuses.clear();
  // The engine reports success here but hands back no export. That must become an internal error
  // and not a session around a null handle.
  engine.create_returns_no_export = true;
  EXPECT_EQ(prepare(std::nullopt, false).error(), (HostError{HostErrorKind::Internal, "export create returned NULL"}));
}

TEST_F(NativeExportTest, TheSessionHoldsTheEvaluatorUntilItIsDestroyedFirst) {
  const long before = evaluate.use_count();
  auto session = prepare();
  ASSERT_TRUE(session);
  // The session adds exactly one owner. The engine holds a bare context pointer, so this reference
  // is what keeps the evaluator valid while the export exists.
  EXPECT_EQ(evaluate.use_count(), before + 1);
  // Resets the `unique_ptr` inside the result, which destroys the session while the result object
  // itself stays.
  session->reset();
  EXPECT_EQ(evaluate.use_count(), before);
  EXPECT_EQ(engine.calls.back(), "export_destroy");
}

TEST_F(NativeExportTest, ControlsReachTheEngineAndItsStateComesBack) {
  auto session = std::move(prepare()).value();
  engine.calls.clear();
  EXPECT_TRUE(session->start());
  EXPECT_TRUE(session->set_paused(true));
  EXPECT_TRUE(engine.flag);
  EXPECT_TRUE(session->set_background(false));
  EXPECT_FALSE(engine.flag);
  EXPECT_TRUE(session->cancel());
  // The flags alternate true, false, true, false, so swapping two neighbours in the conversion
  // would fail.
  EXPECT_EQ(session->state().value(), (ExportProgress{0.5, 12, 3, true, false, true, false}));
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"export_start", "export_set_paused", "export_set_background",
                                                    "export_cancel", "export_get_state"}));
  engine.statuses = {{"export_start", OV_STATUS_BUSY}, {"export_get_state", OV_STATUS_INVALID_ARGUMENT}};
  EXPECT_EQ(session->start().error(), (HostError{HostErrorKind::Busy, "the engine says no"}));
  EXPECT_EQ(session->state().error().kind, HostErrorKind::InvalidArgument);
}

TEST_F(NativeExportTest, EngineEventsBecomeExportEvents) {
  auto session = std::move(prepare()).value();
  const ExportProgress progress{1, 30, 2, true, true, false, true};
  deliver(OV_EXPORT_EVENT_STATE);
  deliver(OV_EXPORT_EVENT_PREVIEW);
  // An event kind the host doesn't know is dropped without a trace: seven deliveries give six
  // expected events.
  deliver(4);
  // A message with an OK status isn't an error, so the finished event carries none.
  deliver(OV_EXPORT_EVENT_FINISHED, OV_STATUS_OK, "the song could not be laid on");
  deliver(OV_EXPORT_EVENT_FINISHED, OV_STATUS_OK, "heavy look", OV_EXPORT_DRAWN_SMALLER);
  // The byte 0xff can't occur in UTF-8 and must come out as the replacement character, EF BF BD.
  // The drawn-smaller flag is set as well, yet the expected event leaves it at its default because
  // the export failed.
  deliver(OV_EXPORT_EVENT_FINISHED, OV_STATUS_UNAVAILABLE, "disk full \xff", OV_EXPORT_DRAWN_SMALLER);
  deliver(OV_EXPORT_EVENT_FINISHED, OV_STATUS_CANCELLED);
  const std::vector<ExportEvent> expected{
      export_event::State{progress},
      export_event::Preview{{1, 2, 3}, 0.4},
      export_event::Finished{std::nullopt, progress},
      export_event::Finished{std::nullopt, progress, true},
      export_event::Finished{HostError{HostErrorKind::Unavailable, "disk full \xef\xbf\xbd"}, progress},
      export_event::Finished{HostError{HostErrorKind::Cancelled, ""}, progress},
  };
  EXPECT_EQ(channel.second.drain(), expected);

  // A receiver that went away drops what comes.
  channel.second = ov_host::unbounded_channel<ExportEvent>().second;
  deliver(OV_EXPORT_EVENT_STATE);
}

TEST_F(NativeExportTest, TheEvaluatorAnswersForEachFrameOffTheEngine) {
  auto session = std::move(prepare()).value();
  const ov_export_evaluator& record = engine.export_evaluator;
  std::vector<double> values(OV_PARAM_COUNT);
  EXPECT_TRUE(record.fn(record.ctx, values.data(), values.size(), 1.5));
  EXPECT_EQ(evaluate->seen_time, 1.5);
  EXPECT_EQ(values[0], 0.25);
  // Answering false is a normal reply, not a failure: the callback passes it on, and the finished
  // event below still has no error.
  evaluate->answer = false;
  EXPECT_FALSE(record.fn(record.ctx, values.data(), values.size(), 2));
  deliver(OV_EXPORT_EVENT_FINISHED);
  const auto events = channel.second.drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(std::get<export_event::Finished>(events[0]).error);
}

// A failing evaluation must neither unwind into the engine nor pass as a
// finished export with the look asked for.
TEST_F(NativeExportTest, AFailedEvaluationRendersThePreparedLookAndFailsTheExport) {
  struct Failure {
    const char* name;
    // The number of values the engine claims to offer, which is checked before the application's
    // evaluator is reached. With one too few the evaluator is called 0 times; with the right count
    // it is called once and throws.
    std::uint64_t count;
    bool throws;
    int calls;  // of the application's evaluator
  };
  for (const Failure& f : {Failure{"708 values", OV_PARAM_COUNT - 1, false, 0}, Failure{"a throw", OV_PARAM_COUNT, true, 1}}) {
    SCOPED_TRACE(f.name);
    evaluate->throws = f.throws;
    const int calls_before = evaluate->calls;
    auto session = std::move(prepare()).value();
    std::vector<double> values(OV_PARAM_COUNT);
    const ov_export_evaluator& record = engine.export_evaluator;
    // In both cases the engine just sees false, the same answer as an ordinary refusal. The
    // session has to remember the failure itself.
    EXPECT_FALSE(record.fn(record.ctx, values.data(), f.count, 0));
    EXPECT_EQ(evaluate->calls, calls_before + f.calls);
    // The engine reports success, so the internal error checked below can come only from the
    // failure remembered earlier.
    deliver(OV_EXPORT_EVENT_FINISHED);
    const auto events = channel.second.drain();
    ASSERT_EQ(events.size(), 1u);
    const auto& error = std::get<export_event::Finished>(events[0]).error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, HostErrorKind::Internal);
  }
}

}  // namespace
}  // namespace ov_host_native::testing

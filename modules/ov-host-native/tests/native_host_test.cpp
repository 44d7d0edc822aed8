/*
 * Checks NativeHost against a scripted table of engine functions: a test sets statuses or messages
 * on a RecordingEngine, calls the host, then compares the result with the calls and arguments the
 * engine kept. The fixture holds one such engine and the UseEngine that makes it the target of the
 * table's functions, so a host has to be destroyed while that UseEngine is still alive. Locals of
 * a test body meet this rule, since they end before the fixture does.
 */
#include "ov_host_native/native_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "recording_engine.h"

namespace ov_host_native::testing {
namespace {

using ov_host::HostError;
using ov_host::HostErrorKind;

class NativeHostTest : public ::testing::Test {
 protected:
  // Returns null after recording a non-fatal failure when creation is refused. Tests use the
  // result without a check, so the message recorded here is what explains a later crash.
  std::unique_ptr<NativeHost> make() {
    auto created = NativeHost::create(false, engine.api());
    EXPECT_TRUE(created) << created.error().message;
    return created ? std::move(created).value() : nullptr;
  }

  // Declared before `use`, which holds the engine's address in a global: members are destroyed in
  // reverse order, so the global is restored before the engine goes.
  RecordingEngine engine;
  UseEngine use{engine};
};

TEST_F(NativeHostTest, CreationFailuresLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(RecordingEngine&)> arrange;
    HostError error;
    // The full call sequence in order. When the media step fails after the host was made,
    // `host_destroy` has to close the list.
    std::vector<std::string> calls;
  };
  // Reading the version is not recorded, so a mismatch expects an empty list. In the last row the
  // engine answers OK without a media handle, and the host pairs Internal with the engine's last
  // message; for a missing host it uses a text of its own.
  const Case cases[] = {
      {"interface version",
       [](RecordingEngine& e) { e.version = 2; },
       {HostErrorKind::Internal, "native C ABI version 2, bindings expect 1"},
       {}},
      {"host refused",
       [](RecordingEngine& e) { e.statuses["host_create"] = OV_STATUS_NATIVE_FAILURE; },
       {HostErrorKind::NativeFailure, "the engine says no"},
       {"host_create"}},
      {"no host",
       [](RecordingEngine& e) { e.create_returns_no_host = true; },
       {HostErrorKind::Internal, "ov_host_create succeeded without a host"},
       {"host_create"}},
      {"facade refused",
       [](RecordingEngine& e) { e.statuses["media_create"] = OV_STATUS_BUSY; },
       {HostErrorKind::Busy, "the engine says no"},
       {"host_create", "media_create", "host_destroy"}},
      {"no facade",
       [](RecordingEngine& e) { e.create_returns_no_media = true; },
       {HostErrorKind::Internal, "the engine says no"},
       {"host_create", "media_create", "host_destroy"}},
  };
  for (const Case& c : cases) {
    // A new engine for each row keeps statuses, flags and calls of one case out of the next. The
    // inner UseEngine hides the fixture's engine and puts it back at the end of the iteration.
    RecordingEngine fresh;
    UseEngine using_fresh(fresh);
    c.arrange(fresh);
    const auto created = NativeHost::create(false, fresh.api());
    ASSERT_FALSE(created) << c.name;
    EXPECT_EQ(created.error(), c.error) << c.name;
    EXPECT_EQ(fresh.calls, c.calls) << c.name;
  }
}

TEST_F(NativeHostTest, CreationOffTheMainThreadTouchesNoEngine) {
  std::optional<HostError> error;
  // The error is copied out because `created` dies with the thread's function. Joining before
  // `error` is read orders the two accesses.
  std::thread([&] {
    auto created = NativeHost::create(false, engine.api());
    if (!created) error = created.error();
  }).join();
  ASSERT_TRUE(error);
  EXPECT_EQ(*error,
            (HostError{HostErrorKind::InvalidArgument, "NativeHost is UI-thread only: create it on the main thread"}));
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(NativeHostTest, ReleasingGoesFacadeFirstAndHostLast) {
  make().reset();
  // `clear_evaluator` is expected although no evaluator was ever installed: the host clears it on
  // release regardless, after the media handle is gone and before the host handle is.
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"host_create", "media_create", "media_destroy", "clear_evaluator",
                                                    "host_destroy"}));
}

TEST_F(NativeHostTest, EngineRefusalsCarryTheEngineMessage) {
  auto host = make();
  // The status decides the error's kind and the engine's last message decides its text, so the two
  // are scripted separately.
  engine.statuses["set_wipe_position"] = OV_STATUS_INVALID_ARGUMENT;
  engine.message = "wipe position must be -1 or 0 to 1";
  const auto wiped = host->set_wipe_position(3);
  ASSERT_FALSE(wiped);
  EXPECT_EQ(wiped.error(), (HostError{HostErrorKind::InvalidArgument, "wipe position must be -1 or 0 to 1"}));

  // Invalid UTF-8 in the engine's message is replaced, never passed on.
  engine.statuses["reset_feedback"] = OV_STATUS_INTERNAL;
  // The byte 0xFF can't occur in UTF-8. It comes back as U+FFFD, which takes the three bytes EF BF
  // BD, while the text around it is kept.
  engine.message = "bad \xff byte";
  EXPECT_EQ(host->reset_feedback().error().message, "bad \xEF\xBF\xBD byte");
}

TEST_F(NativeHostTest, AnAbsentCompareBankIsNoArrayOfNoValues) {
  auto host = make();
  ASSERT_TRUE(host->set_compare_parameter_values(nullptr));
  EXPECT_EQ(engine.compare_values, nullptr);
  EXPECT_EQ(engine.compare_count, 0u);

  const ov_host::Values bank{};
  ASSERT_TRUE(host->set_compare_parameter_values(&bank));
  // Comparing addresses shows that the caller's own array reaches the engine, with no temporary
  // copy between.
  EXPECT_EQ(engine.compare_values, bank.data());
  EXPECT_EQ(engine.compare_count, OV_PARAM_COUNT);
}

TEST_F(NativeHostTest, ZoomChangesAnswerTheStateUnlessRefused) {
  auto host = make();
  const auto zoomed = host->set_zoom(2, 0.25, 0.75);
  ASSERT_TRUE(zoomed);
  // The recording engine ignores the arguments of `set_zoom`; the value compared here is its
  // preset zoom record, so equality shows that the host reads the state back after the change.
  EXPECT_EQ(*zoomed, (ov_host::ZoomState{2, 0.25, 0.75}));

  engine.statuses["pan_by"] = OV_STATUS_INVALID_ARGUMENT;
  // The successful `set_zoom` has already read the state, so the refused pan is measured against
  // this count and not against zero.
  const std::size_t reads = engine.count("zoom_state");
  EXPECT_EQ(host->pan_by(std::nan(""), 0).error().kind, HostErrorKind::InvalidArgument);
  EXPECT_EQ(engine.count("zoom_state"), reads);
}

TEST_F(NativeHostTest, KernelBuildsReadBothCountsOrTheRefusal) {
  auto host = make();
  EXPECT_EQ(*host->kernel_builds(), (ov_host::KernelBuilds{9, 2}));
  engine.statuses["kernel_builds"] = OV_STATUS_INVALID_ARGUMENT;
  EXPECT_EQ(host->kernel_builds().error().kind, HostErrorKind::InvalidArgument);
}

TEST_F(NativeHostTest, OnlyToolkitSurfacesAreAttached) {
  auto host = make();
  // Refused by the host itself: the count of `attach` calls stays at zero.
  const auto refused = host->attach(ov_host::X11Window{42});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (HostError{HostErrorKind::Unsupported, "NativeHost attaches only toolkit surfaces"}));
  EXPECT_EQ(engine.count("attach"), 0u);

  int super = 0;
  int above = 0;
  // Serves only as a recognisable address. The recording engine compares and copies the pointer
  // but never calls through it.
  const auto* ops = reinterpret_cast<const ov_view_ops*>(&engine);
  ASSERT_TRUE(host->attach(ov_host::ToolkitSurface{ops, &super, &above}));
  EXPECT_EQ(engine.superview.kind, OV_NATIVE_VIEW_TOOLKIT);
  EXPECT_EQ(engine.sibling.size, sizeof(ov_native_view));
  // The engine copied both toolkit views during the call, so they can be examined after the host's
  // own records are gone.
  EXPECT_EQ(engine.superview_view.view, &super);
  EXPECT_EQ(engine.sibling_view.view, &above);
  EXPECT_EQ(engine.sibling_view.ops, ops);
}

TEST_F(NativeHostTest, EngineTextsAreCopiedCheckedAndReleased) {
  auto host = make();
  ASSERT_EQ(host->stats_json().value(), "{}");
  const auto frame = host->capture_presented_frame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(std::string(frame->begin(), frame->end()), "PNG!");
  // One release for the stats text and one for the captured frame: each text the engine hands out
  // is freed exactly once.
  EXPECT_EQ(engine.count("string_free"), 2u);

  // 0xC3 opens a two-byte UTF-8 sequence, but `(` is no continuation byte. A document like this is
  // refused as a whole, unlike an error message, which is repaired.
  engine.stats = "\xc3(";
  EXPECT_EQ(host->stats_json().error(), (HostError{HostErrorKind::Internal, "native stats JSON is not UTF-8"}));

  // A refused text is Internal whatever the engine's status, with its words.
  engine.statuses["stats_json"] = OV_STATUS_UNSUPPORTED;
  engine.message = "QA test hooks are not available in this build";
  EXPECT_EQ(host->stats_json().error(),
            (HostError{HostErrorKind::Internal, "QA test hooks are not available in this build"}));
  // This call returns a status and not a text, so the engine's status does carry through to the
  // error's kind.
  engine.statuses["stats_start"] = OV_STATUS_UNSUPPORTED;
  EXPECT_EQ(host->stats_start().error().kind, HostErrorKind::Unsupported);
}

struct NoLook : ov_host::Evaluate {
  ov_host::EvalOutcome evaluate(ov_host::EvalFrame&) override { return ov_host::EvalOutcome::Nothing; }
};

TEST_F(NativeHostTest, TheEngineHoldsOneReferenceToTheEvaluatorWhileItIsInstalled) {
  auto host = make();
  const auto look = std::make_shared<NoLook>();
  ASSERT_TRUE(host->set_evaluator(look));
  // One reference is the test's and the other is held on the engine's behalf until its release
  // callback runs.
  EXPECT_EQ(look.use_count(), 2);
  ASSERT_TRUE(host->set_evaluator(nullptr));
  EXPECT_EQ(look.use_count(), 1);

  engine.statuses["set_evaluator"] = OV_STATUS_INVALID_ARGUMENT;
  // An engine that refuses an evaluator never calls its release callback, so the host must drop
  // the extra reference itself.
  EXPECT_EQ(host->set_evaluator(look).error().kind, HostErrorKind::InvalidArgument);
  EXPECT_EQ(look.use_count(), 1);

  engine.statuses.erase("set_evaluator");
  ASSERT_TRUE(host->set_evaluator(look));
  // Destroying the host clears the evaluator, and that is what gives the last extra reference
  // back.
  host.reset();
  EXPECT_EQ(look.use_count(), 1);
}

}  // namespace
}  // namespace ov_host_native::testing

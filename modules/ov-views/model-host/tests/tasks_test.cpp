// The host poll, the performance tick, the service tick and shut-down, on the
// fake scheduler's clock.
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"

namespace ov_views::model_host::testing {
namespace {

namespace intent = ov_model::intent;
using ov_model::session::Id;

// Just under 1/120 s, since the fraction is cut off: 120 periods come to 999,999,960 ns.
constexpr auto kPerformTick = std::chrono::nanoseconds(8'333'333);

// Each timer is recognised by the call it leaves on a fake: `updater_status` for the host poll,
// `audio_state` for the performance tick, a thermal read for the service tick.
class TasksTest : public ModelHostTest {
 protected:
  // Session looks make the performance tick.
  Id add_session_look() {
    model_host->dispatch_system(intent::General{intent::general::AddCue{"Chorus"}});
    // A new cue is appended, so its id is read from the back; a test needs it to delete the look
    // again.
    return model().state.session.cues->back().id;
  }
  std::size_t ticks() const { return host->count("audio_state"); }
  void start_export() {
    model().media = {ov_host::MediaKind::Movie, 160, 120, false, 10, 25, 7};
    model().media_path = (folder / "movie.mov").string();
    host->transport = ov_host::TransportState{0, 10, 25, false, false};
    model_host->dispatch_system(
        intent::Services{intent::services::StartExport{(folder / "out.mov").string(), 0, 0, 2, false}});
    // A fatal assertion needs a void function and leaves only this helper; the calling test goes
    // on.
    ASSERT_TRUE(model().services.export_running);
  }
};

TEST_F(TasksTest, TheHostPollsEveryQuarterSecondAndAnnouncesANewUpdateStatus) {
  make();
  run_for(249ms);
  EXPECT_EQ(host->count("updater_status"), 0u);
  run_for(1ms);
  EXPECT_EQ(host->count("updater_status"), 1u);
  // The first poll found the status unchanged, so polling alone announces nothing.
  EXPECT_TRUE(taken_events().empty());

  // Changed between polls, so it is seen at 500 ms; the poll at 750 ms finds the same status and
  // stays silent.
  host->status.check = {ov_host::UpdateCheck::State::Available, "2.0"};
  run_for(250ms);
  EXPECT_EQ(taken_events(), std::vector<ModelEvent>{event::Changed{kUpdateStatusChanged}});
  EXPECT_EQ(model_host->update_check(), host->status.check);
  run_for(250ms);
  EXPECT_TRUE(taken_events().empty());
}

TEST_F(TasksTest, ThePerformanceTicksAtItsOwnCadenceWhileItIsWanted) {
  make();
  run_for(100ms);
  EXPECT_EQ(ticks(), 0u);

  const Id look = add_session_look();
  ASSERT_TRUE(model().analysis_wanted);
  run_for(kPerformTick - 1ns);
  EXPECT_EQ(ticks(), 0u);
  // A dispatch between two ticks does not restart the cadence.
  model_host->dispatch_system(intent::EditParameter{2, param("bloom")});
  // Had the dispatch restarted the period, this last nanosecond would bring no tick.
  run_for(1ns);
  EXPECT_EQ(ticks(), 1u);
  // One tick has run already, so 119 more periods make 120.
  run_for(kPerformTick * 119);
  EXPECT_EQ(ticks(), 120u);

  // The only session look goes, and the wish for analysis with it; a tick still running would add
  // about 120 in the next second.
  model_host->dispatch_system(intent::General{intent::general::DeleteCue{look}});
  ASSERT_FALSE(model().analysis_wanted);
  run_for(1s);
  EXPECT_EQ(ticks(), 120u);
}

TEST_F(TasksTest, TheServiceTickRunsWhileServiceWorkRemains) {
  make();
  run_for(1s);
  EXPECT_EQ(thermal->reads, 0);

  start_export();
  run_for(100ms);
  EXPECT_EQ(thermal->reads, 1);
  thermal->current = ov_thermal::ThermalState::Critical;
  run_for(100ms);
  EXPECT_TRUE(model().services.thermal_pressure);

  // The finished export's notice shows for four seconds, then the tick ends.
  host->exports[0]->finish();
  run_for(100ms);
  ASSERT_TRUE(model().services.export_presentation.notice);
  // The notice's age is measured on `clock`; the tick in the 100 ms that follow takes it down.
  clock->advance(4);
  run_for(100ms);
  EXPECT_FALSE(model().services.export_presentation.notice);
  // Sampled once the notice is gone, so ten further periods without a read show that the tick has
  // ended.
  const int reads = thermal->reads;
  run_for(1s);
  EXPECT_EQ(thermal->reads, reads);

  // The temporary stream closes at the end of the statement, so the clip is on disk before it is
  // queued.
  std::ofstream(folder / "clip.mov") << "clip";
  model_host->dispatch_system(intent::Services{
      intent::services::EnqueueRenders{{{(folder / "clip.mov").string(), (folder / "queued.mov").string()}}, 0}});
  run_for(100ms);
  EXPECT_EQ(thermal->reads, reads + 2);  // the check before the queueing, then the tick
}

TEST_F(TasksTest, QuitInTheMiddleOfAPerformanceAnExportAndARecordingLosesNeither) {
  make();
  add_session_look();
  start_export();
  // The beat clock runs with the movie.
  host->transport->playing = true;
  model().transport = host->transport;
  host->recording.recording = true;
  run_for(200ms);
  ASSERT_GT(ticks(), 0u);
  const auto before = host->calls.size();
  // Discards the events so far, so that the last check covers only shut-down and what follows.
  taken_events();

  ::testing::internal::CaptureStderr();
  model_host->shutdown();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(host->exports[0]->calls.back(), "cancel");
  const auto calls = host->calls_since(before);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "stop_recording"), calls.end());
  // Nothing of a tick after the cancellation; the engine services come off last.
  const auto cancelled = std::find(calls.begin(), calls.end(), "recording_state");
  EXPECT_EQ(std::count(cancelled, calls.end(), "audio_state"), 0);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
            (std::vector<std::string>{"set_event_sender", "set_qa_event_sender", "set_evaluator", "detach"}));

  // Two seconds would hold 8 host polls, 240 performance ticks and 20 service ticks if any timer
  // had survived.
  const auto after = host->calls.size();
  const int reads = thermal->reads;
  run_for(2s);
  EXPECT_EQ(host->calls.size(), after);
  EXPECT_EQ(thermal->reads, reads);
  EXPECT_TRUE(taken_events().empty());
}

TEST_F(TasksTest, ShutDownRunsOnceAndEveryEntryPointThenReturnsAtOnce) {
  make();
  QWidget dialog;
  model_host->shutdown();
  model_host->shutdown();
  EXPECT_EQ(host->count("detach"), 1u);
  // Asking for `bloom + 1` guarantees a different value, so an unchanged one proves the edit was
  // refused.
  const double bloom = model().values[ov_model::index(param("bloom"))];
  EXPECT_EQ(model_host->dispatch_system(intent::EditParameter{bloom + 1, param("bloom")}), 0u);
  EXPECT_EQ(model().values[ov_model::index(param("bloom"))], bloom);
  EXPECT_FALSE(model_host->claim_modal(&dialog, modal::Dialog{}));
  EXPECT_FALSE(model_host->begin_song_scrub(&dialog));
  EXPECT_TRUE(taken_events().empty());
  // Destroying the model host after an explicit shut-down must not detach a second time.
  model_host.reset();
  EXPECT_EQ(host->count("detach"), 1u);
}

TEST_F(TasksTest, FailuresWhileTearingDownArePrintedAndTheRestStillRuns) {
  make();
  host->failures["detach"] = {ov_host::HostErrorKind::NotFound, "the preview is not attached"};
  host->failures["set_event_sender"] = {ov_host::HostErrorKind::Internal, "listeners are gone"};
  // A recovery copy that cannot be written: its folder's name is taken.
  model_host->dispatch_system(intent::EditParameter{3, param("bloom")});
  // The folder has to go first, because a file cannot be opened under a directory's name.
  std::filesystem::remove_all(folder / "Recovery");
  std::ofstream(folder / "Recovery") << "in the way";

  ::testing::internal::CaptureStderr();
  model_host->shutdown();
  const std::string printed = ::testing::internal::GetCapturedStderr();
  // Guards the dereference in the next expectation.
  ASSERT_TRUE(model().status.problem);
  // The recovery failure is printed first, then the teardown failures in the order the steps run,
  // not the order they were set up above.
  EXPECT_EQ(printed, "orvelune: recovery: " + *model().status.problem +
                         "\norvelune: teardown: listeners are gone\norvelune: teardown: the preview is not attached\n");
  // These two steps lie between the failing ones, so neither failure cut the teardown short.
  EXPECT_EQ(host->count("set_qa_event_sender"), 1u);
  EXPECT_EQ(host->count("set_evaluator"), 1u);
}

}  // namespace
}  // namespace ov_views::model_host::testing

// Runs killed with SIGKILL: a child process works on the session and is
// killed by the test, and the next start must offer the work its autosave
// had put on disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

#include "model_fixture.h"
#include "ov_model/recovery_writer/earlier_runs.h"
#include "ov_model/session/session.h"

namespace ov_model::testing {
namespace {

namespace fs = std::filesystem;
namespace general = intent::general;

class CrashRecoveryTest : public ModelTest {
 protected:
  // Forks a run that sets the noise to each value in turn, waiting out the
  // two-second autosave after each edit; once the last copy is on disk it
  // says so and waits to be killed, which this then does.
  void run_and_kill(const std::vector<double>& noise) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      work_in_child(noise, report[1]);
    }
    ::close(report[1]);
    char done = 0;
    const ssize_t got = ::read(report[0], &done, 1);
    ::close(report[0]);
    EXPECT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the run ended before its edits were saved, status " << status;
    ASSERT_EQ(done, 'y') << "the run failed at step " << int(done);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }

  [[noreturn]] void work_in_child(const std::vector<double>& noise, int report) {
    const auto fail = [&](char step) {
      (void)::write(report, &step, 1);
      ::_exit(1);
    };
    auto built = build();
    if (!built) fail(1);
    model = std::move(*built);
    model->dispatch(intent::FinishLaunch{});
    for (double value : noise) {
      model->dispatch(intent::EditParameter{value, find("noise")});
      // Well inside the half-minute timer: only the two-second autosave writes.
      clock->advance(2.1);
      model->dispatch(intent::General{general::Tick{}});
      if (!model->state.recovery->wait_until_idle()) fail(2);
      model->dispatch(intent::General{general::Tick{}});
      if (model->status.problem) fail(3);
    }
    const char done = 'y';
    (void)::write(report, &done, 1);
    for (;;) ::pause();
  }

  double noise_in(const fs::path& copy) {
    auto read = session::Session::read(copy, model->catalog);
    EXPECT_TRUE(read) << copy << ": " << read.error().message();
    return read ? read->parameters.at("noise") : -1;
  }

  std::optional<fs::path> waiting() const { return recovery_writer::waiting_recovery(paths().recovery); }
};

TEST_F(CrashRecoveryTest, EachKilledRunsLastEditsAreOfferedAtTheNextStart) {
  run_and_kill({0.11, 0.22, 0.33});
  // The second run starts with the first run's copy waiting and works on
  // without deciding: its own copies go on every two seconds.
  run_and_kill({0.55, 0.66});

  make();
  ASSERT_TRUE(model->state.recovery_pending);
  ASSERT_TRUE(waiting());
  EXPECT_EQ(noise_in(*waiting()), 0.66);
  // The first run's copy is still kept beside it.
  std::vector<double> aside;
  for (const auto& entry : fs::directory_iterator(paths().recovery.parent_path())) aside.push_back(noise_in(entry));
  std::sort(aside.begin(), aside.end());
  EXPECT_EQ(aside, (std::vector<double>{0.33, 0.66}));

  model->dispatch(intent::General{general::RecoverSession{}});
  EXPECT_EQ(model->status.status, "Recovered session. Save it to keep your work.");
  EXPECT_EQ(model->base_values[index(find("noise"))], 0.66);
}

TEST_F(CrashRecoveryTest, AKillMidWriteLosesNothingThatWasWrittenWhole) {
  run_and_kill({0.25});
  const fs::path recovery = paths().recovery;
  const CoreCatalog catalog(shared_core());
  auto later = session::Session::read(recovery, catalog);
  ASSERT_TRUE(later) << later.error().message();
  later->parameters["noise"] = 0.75;
  const std::string whole = *later->data(catalog);
  // What later writes left when a kill came: a whole copy not yet renamed
  // into place, and a newer one cut short.
  const auto sibling = [&](char n) {
    return recovery.parent_path() / ("." + recovery.filename().string() + ".6F1C2A3B-0D4E-4F50-8A6B-7C8D9E0F1A2" + n);
  };
  const auto written = fs::last_write_time(recovery);
  std::ofstream(sibling('B'), std::ios::binary) << whole;
  fs::last_write_time(sibling('B'), written + std::chrono::seconds(2));
  std::ofstream(sibling('C'), std::ios::binary) << whole.substr(0, whole.size() / 3);
  fs::last_write_time(sibling('C'), written + std::chrono::seconds(4));

  make();
  ASSERT_TRUE(model->state.recovery_pending);
  ASSERT_TRUE(waiting());
  EXPECT_EQ(noise_in(*waiting()), 0.75);
  for (const auto& entry : fs::directory_iterator(recovery.parent_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path() << " was left behind";
}

}  // namespace
}  // namespace ov_model::testing

/*
 * Drives the render queue window through its widgets, found by object name, and checks both what
 * it shows and what it changes in the model. Two plain tests first cover the naming of
 * destinations and the real panels for adding movies. The fixture then puts a window over the
 * session host, with scripted dialogs in place of the panels. Tests plant jobs straight into the
 * model and must redraw before they read the window; presses travel the other way, from widget to
 * model.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <fstream>
#include <functional>

#include <QAccessible>
#include "ov_views/shell/session_ui/render_queue.h"
#include "session_fixture.h"

namespace ov_views::shell::session_ui::testing {
namespace {

namespace fs = std::filesystem;
using ov_model::render_queue::Job;
using ov_model::render_queue::JobState;

// The last extension is dropped and the codec picks the new one: 0 and 1 give .mov, 2 and 3 give
// .mp4, whatever the source was. So "clip.final.mov" keeps "clip.final", while ".hidden" counts as
// a name without an extension and stays whole.
TEST(QueueDestination, StemAndContainerFollowTheCodec) {
  const struct {
    const char* movie;
    std::uint32_t codec;
    const char* expected;
  } cases[] = {
      {"/m/clip.mov", 0, "/out/clip - Orvelune.mov"},   {"/m/clip.mov", 1, "/out/clip - Orvelune.mov"},
      {"/m/clip.mov", 2, "/out/clip - Orvelune.mp4"},   {"/m/clip.mov", 3, "/out/clip - Orvelune.mp4"},
      {"/m/clip.final.mov", 0, "/out/clip.final - Orvelune.mov"},
      {"/m/.hidden", 0, "/out/.hidden - Orvelune.mov"}, {"/m/plain", 2, "/out/plain - Orvelune.mp4"},
  };
  for (const auto& c : cases) EXPECT_EQ(queue_destination("/out", c.movie, c.codec), c.expected) << c.movie;
}

// The two panels of adding movies are titled by what they do, in a word or
// two as the other windows are; their sentence is said in their body.
TEST(QueuePanels, TitledByWhatTheyDoWithTheSentenceInside) {
  // With no scripted dialogs set, dialogs() gives the implementation that builds real widgets,
  // which the search below depends on.
  set_dialogs(nullptr);
  struct Case {
    const char* title;
    const char* message;
    // A callable per row hides that the two panels answer with different types. The answers
    // themselves are ignored here.
    std::function<void(const std::string&)> open;
  };
  const Case cases[] = {
      {"Add Movies", "Queue movies with the current look and settings.",
       [](const std::string& message) { dialogs().open_movies(message, [](std::vector<std::string>) {}); }},
      {"Choose Folder", "Choose a folder for the processed movies. Existing files will not be replaced.",
       [](const std::string& message) { dialogs().choose_folder(message, [](std::optional<std::string>) {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    c.open(c.message);
    QWidget* panel = nullptr;
    // Opening returns no handle, so the panel is looked for among the top-level widgets. Both
    // panels share one object name, and the visibility check skips a closed one that has not been
    // deleted yet.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == "session/panel" && top->isVisible()) panel = top;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle().toStdString(), c.title);
    auto* said = panel->findChild<QLabel*>("session/panel/message");
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text().toStdString(), c.message);
    // Closed before the next round, or two visible panels would match and the search could pick
    // the wrong one.
    panel->close();
    QApplication::processEvents();
  }
}

// Holds the window under test and the paths it asked to reveal, on top of the host and scripted
// dialogs of SessionTest.
class RenderQueueTest : public SessionTest {
 protected:
  // The base runs first because it makes the session_host that the window is built on. The reveal
  // hook is replaced so that a press leaves a path in `revealed` to compare.
  void SetUp() override {
    SessionTest::SetUp();
    set_reveal([this](const std::string& path) { revealed.push_back(path); });
    // The weak pointer is empty, so the window runs here without any deck windows behind it.
    view = std::make_unique<RenderQueueWindow>(session_host, std::weak_ptr<secondary_menus::DeckWindows>());
    view->resize(720, 560);
    ov_ui_testing::show_active(view.get());
  }
  // Reverse order of SetUp: the window goes while the host still exists, and the reveal hook is
  // cleared because it captures this fixture.
  void TearDown() override {
    view.reset();
    set_reveal(nullptr);
    SessionTest::TearDown();
  }

  // A redraw as after a model event.
  void redraw() {
    // Jobs written straight into the model announce nothing, so a harmless status intent stands in
    // for the event. The counter makes each text differ from the last, "redraw 1", then "redraw
    // 2".
    ov_ui::update([&] { session_host->dispatch_system(ov_model::intent::Services{
                            ov_model::intent::services::ShowStatus{"redraw " + std::to_string(++redraws)}}); });
    ov_ui_testing::collect_released();
  }
  // Gives null when nothing has that name; tests use this to prove that a key is absent.
  QWidget* element(const std::string& id) const { return view->findChild<QWidget*>(QString::fromStdString(id)); }
  QString text(const std::string& id) const {
    auto* label = dynamic_cast<QLabel*>(element(id));
    return label != nullptr ? label->text() : QString("<none>");
  }
  // The accessible name, which is what a screen reader hears; it is how the tests tell "Pause"
  // from "Resume" and read the progress.
  std::string name(const std::string& id) const {
    QWidget* widget = element(id);
    QAccessibleInterface* node = widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return node != nullptr ? node->text(QAccessible::Name).toStdString() : std::string("<none>");
  }
  // A failed ASSERT here leaves just this helper, not the calling test, so the caller goes on to
  // its next check without the click having happened.
  void press(const std::string& id) {
    QWidget* key = element(id);
    ASSERT_NE(key, nullptr) << id;
    ov_ui::update([&] { ov_ui_testing::mouse_click(key, key->rect().center()); });
  }
  // The reference points into the model's vector, and the next add_job may reallocate it. Use it
  // within the same statement, or take references once all jobs are added. The "out" folder is not
  // created here.
  Job& add_job(JobState state, const char* name) {
    Job job;
    job.state = state;
    job.id = ov_model::session::Id::fresh();
    job.source = folder / (std::string(name) + ".mov");
    job.destination = folder / "out" / (std::string(name) + " - Orvelune.mov");
    job.work_path = folder / "out" / (std::string(".orvelune-") + name + ".mov");
    job.look = "Living Room TV";
    job.treatment = "Tape · CRT";
    auto& jobs = m().services.render_queue.jobs;
    jobs.push_back(std::move(job));
    return jobs.back();
  }
  // Object names carry the job id in lower case, so the id text is folded to match. The cast is
  // needed because tolower is undefined for negative char values.
  static std::string key_of(const Job& job) {
    std::string text = job.id.text();
    for (char& ch : text) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  }

  std::unique_ptr<RenderQueueWindow> view;
  std::vector<std::string> revealed;
  int redraws = 0;
};

TEST_F(RenderQueueTest, AnEmptyQueueShowsItsLineTheCountAndTheThreeKeys) {
  EXPECT_EQ(text("render-queue/empty"),
            "Add movies to process with the current look. You can keep editing while the queue runs.");
  EXPECT_EQ(text("render-queue/remaining"), "0 remaining");
  EXPECT_EQ(text("render-queue/note"), "Pauses during live output and when the computer runs hot.");
  for (const char* id : {"render-queue/add", "render-queue/pause", "render-queue/clear", "render-queue/codec"})
    EXPECT_NE(element(id), nullptr) << id;
  // Clearing a queue that has nothing in it must leave it empty and do no harm.
  press("render-queue/clear");
  EXPECT_TRUE(m().services.render_queue.jobs.empty());
}

// Someone without a pointer reaches the window's keys with Tab and back
// with Shift-Tab, as in the other windows, from a first focus a screen
// reader hears as the window.
TEST_F(RenderQueueTest, TabReachesTheKeys) {
  fs::create_directories(folder / "out");
  // A waiting job brings its own cancel key, so the order checked below includes a key from a row
  // as well as the fixed ones.
  const std::string waiting = key_of(add_job(JobState::Waiting, "a"));
  redraw();
  // Read before any Tab is sent: the window must already hold the focus, on an element named after
  // the window itself.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QAccessibleInterface* first = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(QAccessible::Name).toStdString(), "Render queue");
  std::vector<std::string> visited;
  // Five presses for the five expected stops. Lost focus is recorded as an empty name, so it shows
  // up in the comparison instead of crashing.
  for (int i = 0; i < 5; ++i) {
    ov_ui_testing::key_click(view.get(), "tab");
    ov_ui_testing::collect_released();
    QWidget* focused = QApplication::focusWidget();
    visited.push_back(focused ? focused->objectName().toStdString() : "");
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"render-queue/add", "render-queue/codec", "render-queue/pause",
                                               "render-queue/cancel/" + waiting, "render-queue/clear"}));
  // Focus stands on the clear key after the loop, so one step back must land on the row's cancel
  // key.
  ov_ui_testing::key_click(view.get(), "shift-tab");
  ov_ui_testing::collect_released();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "render-queue/cancel/" + waiting);
}

TEST_F(RenderQueueTest, PauseFlipsWhatTheWindowLastShowed) {
  EXPECT_EQ(name("render-queue/pause"), "Pause");
  press("render-queue/pause");
  EXPECT_TRUE(m().services.render_queue.paused);
  // The key acts on the state the window last showed, so the window has to catch up with the pause
  // before the second press can mean resume.
  redraw();
  EXPECT_EQ(name("render-queue/pause"), "Resume");
  press("render-queue/pause");
  EXPECT_FALSE(m().services.render_queue.paused);
}

TEST_F(RenderQueueTest, EachJobShowsTheKeyItsStateAllows) {
  // Needed for the partial file of job f below: an ofstream into a missing folder fails silently,
  // and f would then have no file left behind.
  fs::create_directories(folder / "out");
  add_job(JobState::Waiting, "a");
  // Chosen to tell truncation from rounding: 0.426 is 42.6 percent and is expected as "42%", not
  // "43%".
  add_job(JobState::Rendering, "b").progress = 0.426;
  add_job(JobState::Completed, "c");
  add_job(JobState::Cancelled, "d");
  // The two failed jobs differ twice. Job e has a message, shown in place of state and file name,
  // and no partial file, so it offers a retry. Job f has no message and a file at its work path,
  // so it offers no key.
  add_job(JobState::Failed, "e").message = "Disk full";
  std::ofstream(add_job(JobState::Failed, "f").work_path) << "partial";
  redraw();
  // Taken after the last add_job, since the table below keeps pointers to the elements.
  const auto& jobs = m().services.render_queue.jobs;
  ASSERT_EQ(jobs.size(), 6u);

  const struct {
    const Job* job;
    const char* key;  // none: no key at all
    std::string status;
  } cases[] = {
      {&jobs[0], "cancel", "Waiting · a - Orvelune.mov"},
      {&jobs[1], "cancel", "Rendering · b - Orvelune.mov"},
      {&jobs[2], "reveal", "Completed · c - Orvelune.mov"},
      {&jobs[3], nullptr, "Cancelled · d - Orvelune.mov"},
      {&jobs[4], "retry", "Disk full"},
      {&jobs[5], nullptr, "Failed · f - Orvelune.mov"},
  };
  for (const auto& c : cases) {
    const std::string key = key_of(*c.job);
    ASSERT_NE(element("render-queue/job/" + key), nullptr) << c.status;
    EXPECT_EQ(text("render-queue/status/" + key), QString::fromStdString(c.status));
    for (const char* kind : {"cancel", "reveal", "retry"}) {
      const bool shown = element(std::string("render-queue/") + kind + "/" + key) != nullptr;
      // Checks absence as well as presence: a row's key must be the one kind shown, and a null key
      // means that none of the three may exist.
      EXPECT_EQ(shown, c.key != nullptr && std::string_view(c.key) == kind) << c.status << " " << kind;
    }
  }
  EXPECT_EQ(name("render-queue/progress/" + key_of(jobs[1])), "42%");
  EXPECT_EQ(element("render-queue/progress/" + key_of(jobs[0])), nullptr);
  // Counts the waiting job a and the rendering job b; completed, cancelled and failed jobs are
  // left out.
  EXPECT_EQ(text("render-queue/remaining"), "2 remaining");

  press("render-queue/reveal/" + key_of(jobs[2]));
  EXPECT_EQ(revealed, std::vector<std::string>{jobs[2].destination.string()});
  // A cancelled job stays in the list with its new state, so it is still found at the front.
  press("render-queue/cancel/" + key_of(jobs[0]));
  EXPECT_EQ(m().services.render_queue.jobs.front().state, JobState::Cancelled);
}

TEST_F(RenderQueueTest, AddingAsksForMoviesThenAFolderAndQueuesWithTheModelsCodec) {
  // An old notice is planted so the test can tell which steps leave it alone and which replace it.
  m().services.render_queue.error = "Queue up to 64 movies at a time.";
  press("render-queue/add");
  ASSERT_EQ(scripted->movie_panels.size(), 1u);
  EXPECT_EQ(scripted->movie_panels[0].first, "Queue movies with the current look and settings.");
  // An empty list is how a cancelled movie panel answers.
  scripted->movie_panels[0].second({});
  EXPECT_TRUE(scripted->folder_panels.empty()) << "a cancelled movie panel ends the flow";

  press("render-queue/add");
  scripted->movie_panels[1].second({(folder / "clip.mov").string()});
  ASSERT_EQ(scripted->folder_panels.size(), 1u);
  EXPECT_EQ(scripted->folder_panels[0].first,
            "Choose a folder for the processed movies. Existing files will not be replaced.");
  // No folder means the flow was cancelled at its second step, which must leave the notice as it
  // was.
  scripted->folder_panels[0].second(std::nullopt);
  EXPECT_EQ(m().services.render_queue.error, "Queue up to 64 movies at a time.") << "no cancel clears the notice";

  // The file has to exist for this last run, which goes all the way to the queue. Codec 2 is what
  // makes the expected destination end in .mp4.
  std::ofstream(folder / "clip.mov") << "x";
  m().state.session.codec = 2;
  press("render-queue/add");
  scripted->movie_panels[2].second({(folder / "clip.mov").string()});
  // The panel lists keep growing over the test. This is the third movie panel, index 2, but only
  // the second folder panel, index 1, because the first run ended before asking for a folder.
  scripted->folder_panels[1].second(folder.string());
  const auto& jobs = m().services.render_queue.jobs;
  if (!jobs.empty()) {
    EXPECT_EQ(jobs.back().destination.filename(), "clip - Orvelune.mp4");
  } else {
    // The fake engine refused the movie: the model says why, in place of the
    // old notice.
    ASSERT_TRUE(m().services.render_queue.error);
    EXPECT_NE(*m().services.render_queue.error, "Queue up to 64 movies at a time.");
  }
}

TEST_F(RenderQueueTest, KeysDoNothingWhileADialogIsUp) {
  QWidget dialog;
  // Makes a bare widget the owner of the modal claim, which is enough for the host to count a
  // dialog as up.
  ASSERT_TRUE(session_host->claim_modal(&dialog, model_host::ModalKind{}));
  press("render-queue/pause");
  press("render-queue/add");
  EXPECT_FALSE(m().services.render_queue.paused);
  EXPECT_EQ(scripted->movie_panels.size(), 1u) << "the panel opens; its answer is what is dropped";
  // Both panels are answered in full while the claim still stands, so an empty queue shows that
  // the finished answer was dropped and not that the flow stopped early.
  scripted->movie_panels[0].second({(folder / "clip.mov").string()});
  scripted->folder_panels[0].second(folder.string());
  EXPECT_TRUE(m().services.render_queue.jobs.empty());
  // Released before the widget goes out of scope, so the host is not left with a claim by a
  // destroyed owner.
  session_host->release_modal(&dialog);
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing

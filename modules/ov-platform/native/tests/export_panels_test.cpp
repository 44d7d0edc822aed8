// The export's save panel and the render queue's panels, answered by
// scripted choices on the offscreen platform.
#include "ov_platform/native/export_panels.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include "ov_ui_testing/screenshot.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace ov_platform::export_native {
namespace {

// Work queued in one round can run in the next. Deferred deletions are sent by hand because
// processEvents() does not carry them out when no event loop is running.
void pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Only visible widgets count, since a dismissed panel may still be waiting for its deletion under
// the same name.
QFileDialog* panel_named(const char* id) {
  for (QWidget* widget : QApplication::allWidgets())
    if (widget->objectName() == id && widget->isVisible()) return qobject_cast<QFileDialog*>(widget);
  return nullptr;
}

// value(0) gives an empty string when nothing is selected, so an empty list is no error here.
QString name_field(QFileDialog* panel) { return QFileInfo(panel->selectedFiles().value(0)).fileName(); }

class ExportPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs that overlap in time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("export-panels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    window = new QWidget;
    window->resize(800, 600);
    window->show();
  }
  void TearDown() override {
    // A test may have deleted the window already and set the pointer to null, which delete
    // accepts. The folder goes last, after panels that may look into it.
    delete window;
    pump();
    std::filesystem::remove_all(folder);
  }

  // The movie panel on the window, its answers written down.
  QFileDialog* movie_panel(std::uint32_t format, double seam, double warmup) {
    auto made = prompt_movie(window, "clip", "Export the movie through the look.", format, seam, warmup);
    EXPECT_TRUE(made) << (made ? "" : made.error());
    // ASSERT macros need a function returning void, so failure is recorded by the EXPECT above and
    // passed on as null for the caller to assert on.
    if (!made) return nullptr;
    // The callback writes into the fixture, and the receiver moves there too, so both outlast this
    // call while the panel is open.
    made->then([this](std::optional<MovieDestination> answer) { movies.push_back(std::move(answer)); });
    movie_receiver = std::move(*made);
    QFileDialog* panel = panel_named("export-panel");
    if (panel != nullptr) panel->setDirectory(QString::fromStdString(folder.string()));
    return panel;
  }
  static QComboBox* popup(QFileDialog* panel, const char* id) { return panel->findChild<QComboBox*>(id); }

  std::filesystem::path folder;
  QWidget* window = nullptr;
  AnswerReceiver<std::optional<MovieDestination>> movie_receiver;
  std::vector<std::optional<MovieDestination>> movies;
};

// The second case takes values that the pop-ups do not show as such: format 7 must appear as the
// HEVC entry, and a seam of 0.3 as Off, although 0.25 in the third case has its own entry.
TEST_F(ExportPanels, TheMoviePanelPresetsItsPopUpsFromTheCurrentChoices) {
  const struct {
    std::uint32_t format;
    double seam;
    double warmup;
    const char* format_title;
    const char* seam_title;
    const char* warmup_title;
    const char* name;
  } cases[] = {
      {0, 0, 0, "ProRes 422 HQ (.mov) \u2014 for grading and editing", "Off", "Off", "clip.mov"},
      {7, 0.3, 2, "HEVC (.mp4) \u2014 smaller files", "Off", "2 seconds", "clip.mp4"},
      {2, 0.25, 0.5, "H.264 (.mp4) \u2014 post anywhere", "0.25 seconds", "0.5 seconds", "clip.mp4"},
  };
  for (const auto& c : cases) {
    QFileDialog* panel = movie_panel(c.format, c.seam, c.warmup);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal) << "a sheet on its window";
    EXPECT_EQ(popup(panel, "export-panel/format")->currentText(), QString::fromUtf8(c.format_title));
    EXPECT_EQ(popup(panel, "export-panel/loop-seam")->currentText(), c.seam_title);
    EXPECT_EQ(popup(panel, "export-panel/warmup")->currentText(), c.warmup_title);
    EXPECT_EQ(name_field(panel), c.name);
    // The panel has to be gone before the next case, because panel_named() returns the first
    // visible match.
    panel->reject();
    pump();
  }
  // Three rejected panels leave three empty answers, so a rejection is reported and not passed
  // over in silence.
  EXPECT_EQ(movies, std::vector<std::optional<MovieDestination>>(3, std::nullopt));
}

TEST_F(ExportPanels, TheFileNameFollowsTheChosenFormat) {
  QFileDialog* panel = movie_panel(0, 0, 0);
  ASSERT_NE(panel, nullptr);
  QComboBox* format = popup(panel, "export-panel/format");
  // Starting from .mov, the order 2, 1, 3, 0 switches the extension at every step, so a name that
  // failed to follow would show at once.
  for (const auto& [index, name] : {std::pair{2, "clip.mp4"}, {1, "clip.mov"}, {3, "clip.mp4"}, {0, "clip.mov"}}) {
    format->setCurrentIndex(index);
    EXPECT_EQ(name_field(panel), name) << index;
  }
  panel->reject();
}

// Only the last extension is replaced, so my.show.mp4 becomes my.show.mov. A leading dot starts a
// stem and no extension, directories are dropped, and an empty name leaves the bare extension.
TEST_F(ExportPanels, TheNameRuleKeepsTheStem) {
  const struct {
    const char* name;
    std::uint32_t format;
    const char* result;
  } cases[] = {{"clip.mov", 2, "clip.mp4"}, {"clip", 0, "clip.mov"}, {"my.show.mp4", 1, "my.show.mov"},
               {".hidden", 3, ".hidden.mp4"}, {"", 0, ".mov"}, {"dir/take.mov", 2, "take.mp4"}};
  for (const auto& c : cases) EXPECT_EQ(name_for_format(c.name, c.format), c.result) << c.name;
}

TEST_F(ExportPanels, ASavedMovieAnswersItsPathAndTheChoicesMadeInThePanel) {
  QFileDialog* panel = movie_panel(0, 0, 0);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->findChild<QLabel*>("export-panel/message")->text(), "Export the movie through the look.");
  EXPECT_EQ(popup(panel, "export-panel/loop-seam")->toolTip(),
            "Blend the end toward the opening frame. Video only; audio remains unchanged.");
  popup(panel, "export-panel/format")->setCurrentIndex(2);
  popup(panel, "export-panel/loop-seam")->setCurrentIndex(3);
  popup(panel, "export-panel/warmup")->setCurrentIndex(1);
  ov_ui_testing::save_png(panel, "export-movie-panel");
  // accept() is protected in QFileDialog but public in QDialog, so the call goes through the base;
  // being virtual, it still runs the file dialog's version.
  static_cast<QDialog*>(panel)->accept();
  pump();
  ASSERT_EQ(movies.size(), 1u);
  ASSERT_TRUE(movies[0]);
  // The last two numbers are the values behind the chosen entries and not their positions: 0.25
  // could be no index. The path ends in .mp4 because choosing format 2 renamed the file.
  EXPECT_EQ(*movies[0], (MovieDestination{(folder / "clip.mp4").string(), 2, 1, 0.25}));
}

// Deleting the window takes the panel with it, which the QPointer shows by turning null. The
// caller must still get one empty answer and not wait forever.
TEST_F(ExportPanels, APanelThatGoesWithItsWindowAnswersNothing) {
  QPointer<QFileDialog> panel = movie_panel(0, 0, 0);
  ASSERT_TRUE(panel);
  delete window;
  // Keeps TearDown from deleting the window a second time.
  window = nullptr;
  pump();
  EXPECT_FALSE(panel);
  EXPECT_EQ(movies, std::vector<std::optional<MovieDestination>>{std::nullopt});
}

// A null parent and a widget never shown are refused alike, with an error in place of a receiver.
TEST_F(ExportPanels, NoWindowOnScreenNoPanel) {
  QWidget hidden;
  for (QWidget* parent : {static_cast<QWidget*>(nullptr), &hidden}) {
    auto made = prompt_movie(parent, "clip", "", 0, 0, 0);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "Export window unavailable");
  }
  EXPECT_EQ(panel_named("export-panel"), nullptr);
}

TEST_F(ExportPanels, TheQueuePanelsAnswerTheirChoiceOrAnEmptyList) {
  // The sources case picks this file by name, so it has to exist before the panel is accepted.
  std::ofstream(folder / "a.mov") << "movie";
  const struct {
    const char* id;
    std::function<AnswerReceiver<std::vector<std::string>>()> open;
    const char* message;
    QString choose;  // empty: cancel
    std::vector<std::string> answer;
  } cases[] = {
      {"queue-folder-panel", prompt_queue_folder,
       "Choose a folder for the processed movies. Existing files will not be replaced.", "", {}},
      {"queue-sources-panel", prompt_queue_sources, "Queue movies with the current look and settings.", "", {}},
      {"queue-folder-panel", prompt_queue_folder,
       "Choose a folder for the processed movies. Existing files will not be replaced.",
       QString::fromStdString(folder.string()), {folder.string()}},
      {"queue-sources-panel", prompt_queue_sources, "Queue movies with the current look and settings.", "a.mov",
       {(folder / "a.mov").string()}},
  };
  for (const auto& c : cases) {
    // Declared before the receiver, so the vector that the callback refers to is destroyed after
    // it.
    std::vector<std::vector<std::string>> answers;
    auto receiver = c.open();
    receiver.then([&](std::vector<std::string> paths) { answers.push_back(std::move(paths)); });
    QFileDialog* panel = panel_named(c.id);
    ASSERT_NE(panel, nullptr) << c.id;
    // These panels are opened without a parent window and must not block the rest of the
    // application.
    EXPECT_FALSE(panel->isModal()) << c.id;
    EXPECT_EQ(panel->findChild<QLabel*>(QString(c.id) + "/message")->text(), c.message);
    if (c.choose.isEmpty()) {
      panel->reject();
    } else {
      // The directory comes first because the sources case selects the bare name a.mov, which is
      // looked up there; the folder case gives a full path.
      panel->setDirectory(QString::fromStdString(folder.string()));
      panel->selectFile(c.choose);
      static_cast<QDialog*>(panel)->accept();
    }
    pump();
    // Comparing the whole list also catches a second answer. A cancelled panel answers with an
    // empty vector, so there is one answer either way.
    EXPECT_EQ(answers, std::vector<std::vector<std::string>>{c.answer}) << c.id << " " << c.choose.toStdString();
  }
}

TEST_F(ExportPanels, AMinimisedWindowIsRestoredAndBroughtForward) {
  EXPECT_FALSE(window_minimized(window));
  window->showMinimized();
  EXPECT_TRUE(window_minimized(window));
  restore_window(window);
  EXPECT_FALSE(window_minimized(window));
  EXPECT_TRUE(window->isVisible());
  // A widget never shown does not count as minimised, and restoring it must not make it appear.
  QWidget hidden;
  EXPECT_FALSE(window_minimized(&hidden));
  restore_window(&hidden);
  EXPECT_FALSE(hidden.isVisible()) << "nothing to restore without a window on screen";
}

TEST(ExportPanelsThread, AnotherThreadStopsTheProgram) {
  // This style runs the statement in a freshly started process and not in a bare fork, which
  // matters for code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The join keeps the statement from finishing before the other thread has stopped the process.
  EXPECT_DEATH(std::thread([] { (void)prompt_queue_folder(); }).join(), "export UI is main-thread only");
}

}  // namespace
}  // namespace ov_platform::export_native

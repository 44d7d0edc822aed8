// A prompt asked on the deck's sheet, through Qt's dialogs as the program
// uses them: it lies inside the window, rests the window's menu bar, holds
// the focus on its first key and answers once, however it ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>

#include "ov_ui/keys.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/dialogs.h"

namespace ov_views::shell::session_ui::testing {
namespace {

// Every question is asked this way, whatever it asks.
const Prompt kPrompts[] = {
    {"Save this session before quitting?", "Save preserves settings, media references and recorded performance.",
     {"Save", "Don't Save", "Cancel"}},
    {"Quit and stop rendering?", "Active renders will stop and queued jobs will be discarded.", {"Keep Running", "Quit"}},
};

class PromptSheet : public ::testing::Test {
 public:
  PromptSheet() {
    ov_ui_testing::kit();
    // Clears any dialogs set by another test, so that dialogs() gives the Qt ones.
    set_dialogs(nullptr);
    window->resize(1280, 800);
    bar = new QMenuBar(window.get());
    bar->addMenu("File");
    // The window has to be active before the focus is set below, or the widget would not become
    // the application's focus widget.
    ov_ui_testing::show_active(window.get());
    before = new QWidget(window.get());
    before->setFocusPolicy(Qt::StrongFocus);
    before->show();
    before->setFocus();
  }

  // The prompt is taken by value, so a fresh withdrawal can be attached without touching the
  // shared constants. Events are processed once so that the sheet is up when this returns.
  void ask(Prompt prompt = kPrompts[0]) {
    withdrawal = std::make_shared<PromptWithdrawal>();
    prompt.withdrawal = withdrawal;
    dialogs().ask(window.get(), prompt, [this](std::optional<int> chosen) { answers.push_back(chosen); });
    QApplication::processEvents();
  }
  // Searches only below the window, so a hit also proves that the widget lies inside it and is not
  // a dialog of its own.
  QWidget* shown(const char* id) const { return window->findChild<QWidget*>(id); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  // Guarded pointers, because the window owns both widgets and one test destroys it early.
  QPointer<QMenuBar> bar;
  QPointer<QWidget> before;  // focused when the question comes
  // A list and not a single value, so that a second answer to the same question would show.
  std::vector<std::optional<int>> answers;
  std::shared_ptr<PromptWithdrawal> withdrawal;
};

TEST_F(PromptSheet, EachWayOutAnswersOnceAndTakesTheSheetAway) {
  struct Case {
    const char* name;
    std::function<void(PromptSheet&)> act;
    std::optional<int> answer;
  };
  const Case cases[] = {
      {"Enter presses the focused first key",
       [](PromptSheet& t) { ov_ui_testing::key_click(t.window.get(), "enter"); }, 0},
      {"a click on a key",
       [](PromptSheet& t) {
         QWidget* key = t.shown("session/prompt/1");
         ASSERT_NE(key, nullptr);
         ov_ui_testing::mouse_click(key, key->rect().center());
       },
       1},
      {"dismissed, as Escape does",
       [](PromptSheet&) { ov_ui::dispatch_action(QApplication::focusWidget(), sheet::DismissSheet()); },
       std::nullopt},
      {"taken back by the one who asked, with the answer it stands for",
       [](PromptSheet& t) {
         // The dialogs fill in this function while the question is up; calling it with 1 must look
         // to the asker like a click on the second key.
         ASSERT_TRUE(t.withdrawal->answer_now);
         t.withdrawal->answer_now(1);
       },
       1},
  };
  // Two prompts and four ways out make eight rounds in one window, so a round that left the sheet,
  // the menu bar or the focus behind would break the next.
  for (const Prompt& prompt : kPrompts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(prompt.title + ": " + c.name);
      answers.clear();
      ask(prompt);
      QWidget* plate = shown("session/prompt");
      ASSERT_NE(plate, nullptr) << "inside the window, not a window of its own";
      EXPECT_TRUE(plate->isVisible());
      // A message box among the top level widgets would mean that the question was shown as a
      // separate window.
      for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(top), nullptr);
      EXPECT_FALSE(bar->isEnabled()) << "the menu bar rests while it asks";
      EXPECT_EQ(QApplication::focusWidget(), shown("session/prompt/0"));
      EXPECT_TRUE(ov_ui::focus_visible(shown("session/prompt/0"))) << "Return's answer shows its focus ring";

      c.act(*this);
      QApplication::processEvents();
      // processEvents does not deliver deferred deletions here, so they are sent by hand; without
      // this the closed sheet could still be found.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // Compares the whole list: exactly one answer, where dismissal counts as an answer without a
      // value.
      EXPECT_EQ(answers, std::vector<std::optional<int>>{c.answer});
      EXPECT_EQ(shown("session/prompt"), nullptr);
      EXPECT_TRUE(bar->isEnabled());
      EXPECT_EQ(QApplication::focusWidget(), before) << "the focus comes back";
    }
  }
}

TEST_F(PromptSheet, AWindowThatGoesTakesTheQuestionWithoutAnAnswer) {
  ask();
  ASSERT_NE(shown("session/prompt"), nullptr);
  // Destroys the window with the sheet still open. The callback must stay silent, unlike on
  // dismissal, which reports an empty answer.
  window.reset();
  QApplication::processEvents();
  EXPECT_TRUE(answers.empty());
}

TEST_F(PromptSheet, TheMovieSavePanelWrapsItsMessageRatherThanWidening) {
  // Opens the panel with a message, measures it and closes it again. Gives the width and whether
  // the message is shown wrapped and in full; width 0 means that no panel was found.
  const auto panel_width = [this](const std::string& message) {
    MovieRequest request;
    request.default_name = "clip_orvelune";
    request.message = message;
    EXPECT_FALSE(dialogs().save_movie(window.get(), request, [](std::optional<MovieChoice>) {}));
    QApplication::processEvents();
    auto* panel = window->findChild<QFileDialog*>("session/panel");
    if (panel == nullptr) return std::pair{0, false};
    const auto* shown = panel->findChild<QLabel*>("session/panel/message");
    // Without a message there is no label to check, so that case counts as fulfilled.
    const bool wraps = message.empty() || (shown && shown->isVisible() && shown->wordWrap() &&
                                           shown->text() == QString::fromStdString(message));
    const int width = panel->width();
    // The panel must be gone before the next call, or the search by name could find this one again
    // and measure the wrong panel.
    panel->reject();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return std::pair{width, wraps};
  };
  const auto [plain, _] = panel_width("");
  // Without this guard two missing panels would both measure 0 and the width comparison would
  // pass.
  ASSERT_GT(plain, 0);
  const auto [with_message, wraps] = panel_width(
      "Whole movie \u00b7 1920 \u00d7 1080 \u00b7 25.00 fps \u00b7 3:12.0 \u00b7 Audio: the song, placed on the movie, "
      "from its in point to its end\nTreatment: the recorded set with its look changes, moves and hits, over the "
      "look as it was when the set was recorded");
  EXPECT_TRUE(wraps) << "the whole message shows, wrapped";
  // One pixel of difference is allowed.
  EXPECT_LE(with_message, plain + 1) << "the message does not widen the panel";
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing

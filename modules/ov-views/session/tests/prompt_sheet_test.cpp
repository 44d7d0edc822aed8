// A prompt asked on the deck's sheet, through Qt's dialogs as the program
// uses them: it lies inside the window, rests the window's menu bar, holds
// the focus on its first key and answers once, however it ends.
#include <gtest/gtest.h>

#include <QApplication>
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
    set_dialogs(nullptr);
    window->resize(1280, 800);
    bar = new QMenuBar(window.get());
    bar->addMenu("File");
    ov_ui_testing::show_active(window.get());
    before = new QWidget(window.get());
    before->setFocusPolicy(Qt::StrongFocus);
    before->show();
    before->setFocus();
  }

  void ask(const Prompt& prompt = kPrompts[0]) {
    dialogs().ask(window.get(), prompt, [this](std::optional<int> chosen) { answers.push_back(chosen); });
    QApplication::processEvents();
  }
  QWidget* shown(const char* id) const { return window->findChild<QWidget*>(id); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QPointer<QMenuBar> bar;
  QPointer<QWidget> before;  // focused when the question comes
  std::vector<std::optional<int>> answers;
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
  };
  for (const Prompt& prompt : kPrompts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(prompt.title + ": " + c.name);
      answers.clear();
      ask(prompt);
      QWidget* plate = shown("session/prompt");
      ASSERT_NE(plate, nullptr) << "inside the window, not a window of its own";
      EXPECT_TRUE(plate->isVisible());
      for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(top), nullptr);
      EXPECT_FALSE(bar->isEnabled()) << "the menu bar rests while it asks";
      EXPECT_EQ(QApplication::focusWidget(), shown("session/prompt/0"));

      c.act(*this);
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
  window.reset();
  QApplication::processEvents();
  EXPECT_TRUE(answers.empty());
}

}  // namespace
}  // namespace ov_views::shell::session_ui::testing

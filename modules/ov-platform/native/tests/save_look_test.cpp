// The look prompts driven as a user would, with scripted clicks and typing
// on the offscreen platform.
#include "ov_platform/native/save_look.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ov_ui_testing/screenshot.h"

#include <thread>

namespace ov_platform::native::save_look {
namespace {

// Several rounds are needed because the start and the dismissal are queued, and one handler may
// queue the next.
void pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class LookPrompt : public ::testing::Test {
 public:
  void SetUp() override {
    parent = new QWidget;
    parent->resize(400, 300);
    parent->show();
  }
  void TearDown() override {
    // The handle goes first and cancels a prompt that is still open, while its parent exists; the
    // final pump lets the queued dismissal run.
    prompt.reset();
    delete parent;
    pump();
  }

  // Presents and records every answer that comes.
  void present(std::optional<Prompt> made) {
    // A failed ASSERT leaves only this helper and not the test that called it.
    ASSERT_TRUE(made);
    made->second.then([this](LookAnswer answer) { answers.push_back(std::move(answer)); });
    receiver = std::move(made->second);
    // Replacing the previous handle destroys it, which cancels its prompt; for one that has
    // already answered, that does nothing.
    prompt.emplace(std::move(made->first));
  }
  // Goes through the handle, so it must not be called once prompt has been reset.
  QDialog* alert() const { return prompt->presentation().alert(); }
  void click(const char* id) { QTest::mouseClick(alert()->findChild<QPushButton*>(id), Qt::LeftButton); }

  QWidget* parent = nullptr;
  std::optional<NativeLookPrompt> prompt;
  AnswerReceiver<LookAnswer> receiver;
  std::vector<LookAnswer> answers;
};

// Saving an empty field answers an empty string, while Cancel and Escape answer nullopt even with
// Dusk typed. Return in the field has to act like a click on Save.
TEST_F(LookPrompt, TheNameAlertAnswersWhatEndsIt) {
  const struct {
    const char* typed;
    std::function<void(LookPrompt&)> end;
    LookAnswer answer;
  } cases[] = {
      {"Dusk", [](LookPrompt& t) { t.click("save-look/save"); }, "Dusk"},
      {"", [](LookPrompt& t) { t.click("save-look/save"); }, ""},
      {"Dusk", [](LookPrompt& t) { QTest::keyClick(t.alert()->findChild<QLineEdit*>("save-look/name"), Qt::Key_Return); },
       "Dusk"},
      {"Dusk", [](LookPrompt& t) { t.click("save-look/cancel"); }, std::nullopt},
      {"Dusk", [](LookPrompt& t) { QTest::keyClick(t.alert(), Qt::Key_Escape); }, std::nullopt},
  };
  for (const auto& c : cases) {
    answers.clear();
    present(prompt_look_name(parent));
    // present() only queues the start, so nothing may have happened before the first pump.
    EXPECT_FALSE(prompt->presentation().started()) << "the alert comes from the event loop";
    pump();
    ASSERT_TRUE(alert()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), alert());
    auto* field = alert()->findChild<QLineEdit*>("save-look/name");
    EXPECT_EQ(field->placeholderText(), "Name");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), "Look name");
    EXPECT_EQ(field->size(), QSize(240, 24));
    EXPECT_EQ(alert()->findChild<QLabel*>("save-look/alert/message")->text(), "Save Look");
    QTest::keyClicks(field, c.typed);
    if (answers.empty() && c.answer == "Dusk") ov_ui_testing::save_png(alert(), "save-look-alert");
    c.end(*this);
    pump();
    EXPECT_EQ(answers, std::vector<LookAnswer>{c.answer}) << c.typed;
    // The alert can still be asked after it has ended, because the handle keeps the presentation
    // that owns it.
    EXPECT_FALSE(alert()->isVisible());
  }
}

TEST_F(LookPrompt, TheReplaceAlertConfirmsTheName) {
  for (const auto& [button, answer] : {std::pair<const char*, LookAnswer>{"replace-look/replace", "Night Drive"},
                                       std::pair<const char*, LookAnswer>{"replace-look/cancel", std::nullopt}}) {
    answers.clear();
    present(prompt_replace_look(parent, "Night Drive"));
    pump();
    EXPECT_EQ(alert()->findChild<QLabel*>("replace-look/alert/message")->text(),
              QString::fromUtf8("Replace the look \u201CNight Drive\u201D?"));
    EXPECT_EQ(alert()->findChild<QLabel*>("replace-look/alert/informative")->text(),
              "A look with this name is already in My Looks. Replacing it overwrites its settings.");
    ov_ui_testing::save_png(alert(), "replace-look-alert");
    click(button);
    // No pump comes between the click and this check: the finished signal delivers the answer
    // within the click itself.
    EXPECT_EQ(answers, std::vector<LookAnswer>{answer}) << button;
  }
}

// The cancel answers before any event is processed. The start queued earlier still runs in the
// pump, and must neither show the alert nor add a second answer.
TEST_F(LookPrompt, ACancelBeforeTheAlertShowsAnswersAtOnceAndShowsNothing) {
  present(prompt_look_name(parent));
  prompt->presentation().cancel();
  EXPECT_EQ(answers, std::vector<LookAnswer>{std::nullopt});
  pump();
  EXPECT_FALSE(prompt->presentation().started());
  EXPECT_FALSE(alert()->isVisible());
  EXPECT_EQ(answers.size(), 1u);
}

// Dusk is typed before each cancellation, so an answer of nullopt proves that the field's text was
// not sent along.
TEST_F(LookPrompt, EveryWayOfCancellingTakesTheShownAlertDown) {
  const struct {
    const char* name;
    std::function<void(LookPrompt&)> cancel;
  } cases[] = {
      {"cancel", [](LookPrompt& t) { t.prompt->presentation().cancel(); }},
      {"the parent closes", [](LookPrompt& t) { t.parent->close(); }},
      {"the handle goes", [](LookPrompt& t) { t.prompt.reset(); }},
  };
  for (const auto& c : cases) {
    answers.clear();
    // The case before may have closed the parent, and a hidden one has to be back on screen for
    // the next alert.
    parent->show();
    present(prompt_look_name(parent));
    pump();
    // When the handle goes, the presentation may delete its alert, and prompt is empty by then.
    // The QPointer can still be asked, and null counts as taken down.
    QPointer<QDialog> shown = alert();
    ASSERT_TRUE(shown && shown->isVisible()) << c.name;
    QTest::keyClicks(shown->findChild<QLineEdit*>("save-look/name"), "Dusk");
    c.cancel(*this);
    pump();
    EXPECT_EQ(answers, std::vector<LookAnswer>{std::nullopt}) << c.name;
    EXPECT_TRUE(!shown || !shown->isVisible()) << c.name;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
  }
}

// Whichever comes first decides. A click first answers Dusk, and the cancel finds the prompt
// completed. A cancel first only marks the shown alert and queues its dismissal, so the click
// still lands, but its answer is nullopt.
TEST_F(LookPrompt, AClickAndACancelInTheSameTurnAnswerOnce) {
  for (const bool click_first : {true, false}) {
    answers.clear();
    present(prompt_look_name(parent));
    pump();
    QTest::keyClicks(alert()->findChild<QLineEdit*>("save-look/name"), "Dusk");
    if (click_first) click("save-look/save");
    prompt->presentation().cancel();
    if (!click_first) click("save-look/save");
    pump();
    EXPECT_EQ(answers, std::vector<LookAnswer>{click_first ? LookAnswer("Dusk") : std::nullopt}) << click_first;
    EXPECT_TRUE(prompt->presentation().completed());
  }
}

// Refusal is an empty optional, and the pump makes sure that no alert was queued along the way.
TEST_F(LookPrompt, AParentWithoutAWindowOnScreenGetsNoPrompt) {
  QWidget never_shown;
  EXPECT_FALSE(prompt_look_name(nullptr));
  EXPECT_FALSE(prompt_look_name(&never_shown));
  EXPECT_FALSE(prompt_replace_look(&never_shown, "Dusk"));
  pump();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(LookPromptThread, AnotherThreadStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The null parent does not matter: the thread is checked before the parent, so the call dies and
  // does not return an empty optional.
  EXPECT_DEATH(std::thread([] { (void)prompt_look_name(nullptr); }).join(), "ov-platform runs on the UI thread");
}

}  // namespace
}  // namespace ov_platform::native::save_look

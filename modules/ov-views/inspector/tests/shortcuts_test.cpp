// The picture's own keys over a real model host, offscreen: holding O, the
// help card, fitting with Z, and everything that lets go of the original.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "model_host_fixture.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/keys.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/inspector/shortcuts.h"

namespace ov_views::shell::inspector::shortcuts {
namespace {

// Binds the shortcuts to a bare widget in a window of its own, with an edit group and the model
// host beside it. Tests press keys on the widget and read the result from the model, the bound
// state and the visible widgets.
class ShortcutsTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    // The fixture keeps ownership of the host, so the deleter does nothing; a default deleter
    // would destroy the host a second time.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    picture = new QWidget;
    picture->resize(320, 240);
    ov_ui::adopt_window(picture);
    ov_ui_testing::show_active(picture);
    state = &bind(*picture, shared, &group);
    model().media.kind = ov_host::MediaKind::Still;
    settle();
  }
  void TearDown() override {
    // The picture goes first, while the host and the group it was bound to still exist.
    delete picture;
    settle();
    ModelHostTest::TearDown();
  }
  static void settle() {
    // Several rounds, so that events posted while one round runs or collects are handled in the
    // next.
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      ov_ui_testing::collect_released();
    }
  }
  void press(const char* keys, bool repeat = false) {
    ov_ui_testing::key_press(picture, keys, repeat);
    settle();
  }
  void release(const char* keys) {
    ov_ui_testing::key_release(picture, keys);
    settle();
  }
  QWidget* shown(const char* id) const {
    // Searches the whole window by object name, so overlays that are not children of the picture
    // are found too. Hidden matches are skipped; null means nothing with that name is on screen.
    for (QWidget* found : picture->window()->findChildren<QWidget*>(id))
      if (found->isVisible()) return found;
    return nullptr;
  }

  ov_ui::deck::EditGroup group;
  std::shared_ptr<model_host::ModelHost> shared;
  QWidget* picture = nullptr;
  State* state = nullptr;
};

TEST_F(ShortcutsTest, HoldingOShowsTheOriginalUntilSomethingLetsGo) {
  struct Case {
    const char* name;
    std::function<void()> let_go;
  };
  const std::vector<Case> cases{
      {"O released", [&] { release("o"); }},
      {"a modifier pressed",
       [&] {
         QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
         QApplication::sendEvent(picture, &shift);
       }},
      {"the help opened", [&] { press("?"); }},
      {"the edit group settled", [&] { group.settle(); }},
  };
  // The cases share one picture, so each must leave nothing held or open for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    press("o");
    EXPECT_TRUE(state->original_held());
    EXPECT_TRUE(model().shows_original);
    EXPECT_NE(shown("preview/original-held"), nullptr);
    press("o", true);  // repeats change nothing
    EXPECT_TRUE(model().shows_original);
    c.let_go();
    settle();
    EXPECT_FALSE(state->original_held());
    EXPECT_FALSE(model().shows_original);
    EXPECT_EQ(shown("preview/original-held"), nullptr);
    release("o");  // after letting go, the release changes nothing
    EXPECT_FALSE(model().shows_original);
    // The third case leaves the help open, and open help ignores O. Settling the group here has to
    // close it, or the fourth case could not hold the original.
    group.settle();
    settle();
  }
}

TEST_F(ShortcutsTest, KeysTheHelpAndTheFitIgnore) {
  struct Case {
    const char* keys;
    bool holds;
  };
  // Shift, Ctrl, Alt and Meta leave O to others; so does a picture-less
  // model, a focused text field and the open help.
  for (const Case& c : {Case{"o", true}, Case{"shift-o", false}, Case{"secondary-o", false}, Case{"alt-o", false},
                        Case{"ctrl-o", false}}) {
    SCOPED_TRACE(c.keys);
    press(c.keys);
    EXPECT_EQ(model().shows_original, c.holds);
    release("o");
  }
  model().media.kind = ov_host::MediaKind::None;
  press("o");
  EXPECT_FALSE(state->original_held());
  model().media.kind = ov_host::MediaKind::Still;

  auto* field = new QLineEdit(picture);
  ov_ui::set_key_context(field, "OvTextEditor");
  field->show();
  field->setFocus();
  press("o");
  EXPECT_FALSE(state->original_held());
  // Removes the focused field, so the zoom keys below are not typed into a text editor.
  delete field;
  settle();

  // Starts from zoom 2 so that a fit is visible: Shift+Z must leave 2, plain Z must bring it to 1.
  ov_ui::update([&] { model_host->dispatch_system(ov_model::intent::SetZoom{0.5, 0.5, 2}); });
  press("shift-z");
  EXPECT_EQ(model().zoom.zoom, 2);
  press("z");
  EXPECT_EQ(model().zoom.zoom, 1);

  press("?");
  EXPECT_TRUE(state->help_open());
  ASSERT_NE(shown("preview/shortcut-help"), nullptr);
  // The fit above left zoom at 1, where an ignored Z would look the same as a working one; 2 tells
  // them apart.
  ov_ui::update([&] { model_host->dispatch_system(ov_model::intent::SetZoom{0.5, 0.5, 2}); });
  press("o");
  press("z");
  EXPECT_FALSE(state->original_held());
  EXPECT_EQ(model().zoom.zoom, 2);
  QWidget* done = shown("shortcuts/done");
  ASSERT_NE(done, nullptr);
  ov_ui_testing::mouse_click(done, done->rect().center());
  settle();
  EXPECT_FALSE(state->help_open());
  EXPECT_EQ(shown("preview/shortcut-help"), nullptr);
}

}  // namespace
}  // namespace ov_views::shell::inspector::shortcuts

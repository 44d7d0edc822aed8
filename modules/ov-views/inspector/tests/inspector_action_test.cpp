// The inspector's focusable action, offscreen: the tab order, the keys and
// clicks that run it, and Enter and Space going no further than it.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

#include "ov_ui/keys.h"
#include "ov_ui/window.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/inspector/inspector_action.h"

namespace ov_views::shell::inspector {
namespace {

// Puts a fresh action into one shared window for each row of a case table, sends it a key or a
// click, and compares three things: whether it is in the tab order, how often it ran, and whether
// the key got through to the window's own listener. The settle calls let posted events finish
// before anything is read.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(InspectorAction, RunsOnTheKeysAndClicksItTakesAndKeepsThemFromOthers) {
  ov_ui_testing::kit();
  QWidget window;
  window.resize(200, 100);
  ov_ui::adopt_window(&window);
  ov_ui_testing::show_active(&window);
  std::vector<std::string> reached;
  // Stands for whatever lies beyond the action: a key recorded here was not kept by it.
  auto listener = ov_ui::on_key_down(&window, [&](const ov_ui::KeyDown& key, ov_ui::DispatchContext&) {
    reached.push_back(key.keystroke.key);
  });
  struct Case {
    const char* name;
    bool disabled;
    bool on_enter;
    const char* keys;  // null: a mouse click
    int presses;
    bool travels;
  };
  // Plain Enter runs nothing yet still must not travel, while Space on a disabled action does
  // neither: it runs nothing and reaches the window.
  for (const Case& c : {Case{"space", false, false, "space", 1, false}, Case{"enter", false, false, "enter", 0, false},
                        Case{"enter where asked", false, true, "enter", 1, false},
                        Case{"click", false, false, nullptr, 1, false}, Case{"disabled click", true, false, nullptr, 0, false},
                        Case{"disabled space", true, false, "space", 0, true}}) {
    SCOPED_TRACE(c.name);
    auto* action = new InspectorAction(&window);
    int presses = 0;
    InspectorAction::Props props;
    props.id = "inspector/test/action";
    props.a11y.label = "Test";
    props.disabled = c.disabled;
    props.activates_on_enter = c.on_enter;
    props.on_press = [&] { ++presses; };
    action->set(std::move(props));
    action->setGeometry(10, 10, 60, 24);
    action->show();
    settle();
    const auto order = ov_ui::tab_order(&window);
    EXPECT_EQ(std::count(order.begin(), order.end(), action), c.disabled ? 0 : 1);
    action->setFocus(Qt::TabFocusReason);
    // Drops keys recorded in earlier rounds, so the check below sees this case alone.
    reached.clear();
    if (c.keys) ov_ui_testing::key_click(&window, c.keys);
    else ov_ui_testing::mouse_click(action, action->rect().center());
    settle();
    EXPECT_EQ(presses, c.presses);
    if (c.keys) {
      EXPECT_EQ(!reached.empty(), c.travels);
      if (!c.disabled) {
        EXPECT_TRUE(ov_ui::focus_visible(action));
      }
    }
    // Removed before the next round, so the window holds one action at a time.
    delete action;
  }
}

}  // namespace
}  // namespace ov_views::shell::inspector

/*
 * Checks what init() leaves in process-wide state: the key table in key_router(), the actions in
 * its registry and the record held by UiPlatform. The tests call ov_ui_testing::kit() before
 * reading that state, except the death test, which needs it absent. Since tests in one run share
 * the router, one that calls init() again changes what the others see, so they have to tolerate
 * bindings added at the end and find the first platform back in place.
 */
#include "ov_ui/init.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ov_ui/keys/key_router.h"
#include "ov_ui_testing/fake_platform.h"

namespace ov_ui {
namespace {

TEST(Init, BindsTheKitsFortyBindingsInOrder) {
  ov_ui_testing::kit();
  const auto& bindings = key_router().bindings();
  // A lower bound, since a further init() appends forty more. The assertion also ends the test
  // before the loop could index past the end.
  ASSERT_GE(bindings.size(), 40u);
  struct Row {
    const char* keystroke;
    const char* action;
    const char* context;
  };
  const std::vector<Row> expected = {
      {"backspace", "ov_text_editor::Backspace", "OvTextEditor"},
      {"delete", "ov_text_editor::Delete", "OvTextEditor"},
      {"left", "ov_text_editor::Left", "OvTextEditor"},
      {"right", "ov_text_editor::Right", "OvTextEditor"},
      {"shift-left", "ov_text_editor::SelectLeft", "OvTextEditor"},
      {"shift-right", "ov_text_editor::SelectRight", "OvTextEditor"},
      {"alt-left", "ov_text_editor::WordLeft", "OvTextEditor"},
      {"alt-right", "ov_text_editor::WordRight", "OvTextEditor"},
      {"alt-shift-left", "ov_text_editor::SelectWordLeft", "OvTextEditor"},
      {"alt-shift-right", "ov_text_editor::SelectWordRight", "OvTextEditor"},
      {"alt-backspace", "ov_text_editor::DeleteWordBackward", "OvTextEditor"},
      {"secondary-a", "ov_text_editor::SelectAll", "OvTextEditor"},
      {"home", "ov_text_editor::Home", "OvTextEditor"},
      {"end", "ov_text_editor::End", "OvTextEditor"},
      {"up", "ov_text_editor::Home", "OvTextEditor"},
      {"down", "ov_text_editor::End", "OvTextEditor"},
      {"shift-home", "ov_text_editor::SelectToHome", "OvTextEditor"},
      {"shift-end", "ov_text_editor::SelectToEnd", "OvTextEditor"},
      {"secondary-c", "ov_text_editor::Copy", "OvTextEditor"},
      {"secondary-x", "ov_text_editor::Cut", "OvTextEditor"},
      {"secondary-v", "ov_text_editor::Paste", "OvTextEditor"},
      {"secondary-z", "ov_text_editor::Undo", "OvTextEditor"},
      {"secondary-shift-z", "ov_text_editor::Redo", "OvTextEditor"},
      {"enter", "ov_text_editor::Submit", "OvTextEditor"},
      {"escape", "ov_text_editor::Escape", "OvTextEditor"},
      {"cmd-left", "ov_text_editor::Home", "OvTextEditor"},
      {"cmd-right", "ov_text_editor::End", "OvTextEditor"},
      {"cmd-shift-left", "ov_text_editor::SelectToHome", "OvTextEditor"},
      {"cmd-shift-right", "ov_text_editor::SelectToEnd", "OvTextEditor"},
      {"cmd-backspace", "ov_text_editor::DeleteToStart", "OvTextEditor"},
      {"ctrl-cmd-space", "ov_text_editor::ShowCharacterPalette", "OvTextEditor"},
      {"down", "ov_menu::SelectNext", "OvContextMenu"},
      {"up", "ov_menu::SelectPrevious", "OvContextMenu"},
      {"enter", "ov_menu::Confirm", "OvContextMenu"},
      {"space", "ov_menu::Confirm", "OvContextMenu"},
      {"escape", "ov_menu::Cancel", "OvContextMenu"},
      {"shift-f10", "ov_menu::ShowContextMenu", ""},
      {"escape", "ov_popover::DismissPopover", "OvPopover"},
      {"tab", "ov_ui::FocusNext", ""},
      {"shift-tab", "ov_ui::FocusPrevious", ""},
  };
  // Position matters as well as content, because among bindings matching at the same depth the
  // later one is tried first. The trace counts from one, so a failure marked 1 is the backspace
  // row.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(bindings[i].keystroke_text, expected[i].keystroke);
    EXPECT_EQ(bindings[i].action->name(), expected[i].action);
    EXPECT_EQ(bindings[i].context_text, expected[i].context);
  }
  // The Linux reading of the modifier words.
  EXPECT_TRUE(bindings[21].keystroke.control);   // secondary
  // Index 25 is cmd-left, read as control just like the secondary-z at 21. Index 30 is
  // ctrl-cmd-space, whose ctrl part gives meta.
  EXPECT_TRUE(bindings[25].keystroke.control);   // cmd
  EXPECT_TRUE(bindings[30].keystroke.meta);      // ctrl
  EXPECT_TRUE(bindings[6].keystroke.alt);
}

TEST(Init, TheFocusMovesAreOneActionWhateverTheirArguments) {
  ov_ui_testing::kit();
  const auto& registry = key_router().registry();
  // Null, an object and a fraction build the same action: arguments to a focus move are ignored,
  // not refused.
  for (const auto& arguments : {nlohmann::json(), nlohmann::json::object({{"x", 1}}), nlohmann::json(2.5)}) {
    auto next = registry.build("ov_ui::FocusNext", arguments);
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE((*next)->equals(FocusNext()));
    EXPECT_FALSE((*next)->equals(FocusPrevious()));
    EXPECT_TRUE((*registry.build("ov_ui::FocusPrevious", arguments))->equals(FocusPrevious()));
  }
}

TEST(Init, ALaterCallLeavesOnlyTheLaterPlatform) {
  auto& first = ov_ui_testing::kit();
  EXPECT_EQ(UiPlatform::global().hint_panel, first.hint_panel);
  int notified = 0;
  auto observer = UiPlatform::observe([&] { ++notified; });
  const auto bound = key_router().bindings().size();
  ov_ui_testing::FakePlatform second;
  // A weak pointer, so the test itself does not keep the third platform's panel alive.
  std::weak_ptr<ov_ui_testing::FakeHintPanel> released;
  update([&] {
    // third dies when this lambda ends, before the queued notifications run. By then second's
    // record has taken its place.
    ov_ui_testing::FakePlatform third;
    released = third.hint_panel;
    init(third.record());
    init(second.record());
    EXPECT_EQ(notified, 0);  // observers hear of it after the update
  });
  // One notification for each init(), even though both happened in a single update.
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(UiPlatform::global().hint_panel, second.hint_panel);
  EXPECT_TRUE(released.expired());
  // Two calls at forty bindings each: init() appends to the table and does not replace what is
  // there.
  EXPECT_EQ(key_router().bindings().size(), bound + 80);
  init(first.record());  // leave the binary's kit as it was
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, so no kit() call in
// these tests has installed a platform yet. Under another suite name global() could succeed and
// the expected death would not come.
TEST(InitDeathTest, ReadingThePlatformBeforeInitStopsNamingIt) {
  EXPECT_DEATH(UiPlatform::global(), "ov_ui::UiPlatform");
}

}  // namespace
}  // namespace ov_ui

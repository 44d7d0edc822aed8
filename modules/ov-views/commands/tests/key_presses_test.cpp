// Every binding of the application's key table, pressed on a real keyboard
// of an X server (xdotool through XTEST), reaches the command it names.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "ov_ui/keys.h"
#include "ov_ui/keys/keystroke.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"

namespace ov_views::shell::menus {
namespace {

// The key table's notation in xdotool's: "secondary-shift-o" → "ctrl+shift+o".
std::string xdotool_keys(const std::string& keystroke) {
  // The keystroke must parse, as the result is used unchecked. "secondary" arrives here as the
  // control flag.
  const auto parsed = *ov_ui::Keystroke::parse(keystroke);
  std::string keys;
  if (parsed.control) keys += "ctrl+";
  if (parsed.alt) keys += "alt+";
  if (parsed.shift) keys += "shift+";
  if (parsed.meta) keys += "super+";
  // xdotool takes X keysym names, which are case-sensitive, so punctuation and named keys are
  // translated: "secondary-[" becomes "ctrl+bracketleft". Letters and digits are their own keysym
  // names and fall through to the last return.
  static const std::vector<std::pair<std::string, std::string>> names = {
      {",", "comma"},     {"?", "question"},      {"=", "equal"},  {"-", "minus"},   {"[", "bracketleft"},
      {"]", "bracketright"}, {"\\", "backslash"}, {"space", "space"}, {"right", "Right"}, {"left", "Left"},
      {"up", "Up"},       {"escape", "Escape"},   {"enter", "Return"}};
  for (const auto& [name, keysym] : names)
    if (parsed.key == name) return keys + keysym;
  return keys + parsed.key;
}

std::string describe(const ov_ui::Action& action) {
  std::string text(action.name());
  if (action.name() == TriggerSessionLook::kName)
    text += " " + std::to_string(static_cast<const TriggerSessionLook&>(action).position);
  return text;
}

TEST(KeyPresses, EveryBindingSendsItsCommand) {
  // Any nonzero result skips the test, including a shell that could not be started, before a
  // window is made.
  if (QProcess::execute("sh", {"-c", "command -v xdotool >/dev/null"}) != 0)
    GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
  ov_ui_testing::kit();
  ASSERT_TRUE(register_commands(ov_ui::key_router().registry()).ok());
  // Real key presses arrive through the widgets, so the bindings go into the router that
  // ov_ui::key_router() returns and not into a local one.
  install_key_bindings(ov_ui::key_router());

  // The deck's root carries "Orvelune"; one focusable element for each
  // context a binding needs.
  QWidget window;
  window.resize(320, 240);
  ov_ui::set_key_context(&window, "Orvelune");
  auto* layout = new QVBoxLayout(&window);
  // The window owns each widget through its parent. An empty string leaves the widget without a
  // context, so only the window's "Orvelune" applies to it.
  const auto focusable = [&](const char* context) {
    auto* widget = new QWidget(&window);
    widget->setFocusPolicy(Qt::StrongFocus);
    if (*context) ov_ui::set_key_context(widget, context);
    layout->addWidget(widget);
    return widget;
  };
  QWidget* plain = focusable("");
  QWidget* dialog = focusable("SaveLookDialog");
  QWidget* shortcut_sheet = focusable("ShortcutSheet");
  QWidget* sheet = focusable("OvSheet");
  QWidget* utility = focusable("OvUtilityWindow");

  // The listeners write to this by reference. Locals are destroyed in reverse order, so it
  // outlives them.
  std::vector<std::string> received;
  std::vector<ov_ui::Subscription> listeners;
  std::vector<std::string_view> names;
  for (const auto& info : command_set()) names.push_back(info.name);
  // The table also binds these four actions, which need listeners for their rows to be seen.
  for (auto name : {ov_ui::text_editor::Undo::kName, ov_ui::text_editor::Redo::kName,
                    ov_ui::text_editor::Submit::kName, ov_ui::text_editor::Escape::kName})
    names.push_back(name);
  // Listening on the window catches a command whichever child has the focus.
  for (auto name : names)
    listeners.push_back(ov_ui::on_action(&window, name, [&](const ov_ui::Action& action, ov_ui::DispatchContext&) {
      received.push_back(describe(action));
    }));
  ov_ui_testing::show_active(&window);

  const auto rows = key_bindings();
  // Must be changed together with the table. A row with a new context also needs a widget below,
  // or it is pressed on the plain one.
  ASSERT_EQ(rows.size(), 62u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keystroke + " " + row.context);
    QWidget* target = row.context == "SaveLookDialog"  ? dialog
                      : row.context == "ShortcutSheet" ? shortcut_sheet
                      : row.context == "OvSheet"       ? sheet
                      : row.context == "OvUtilityWindow" ? utility
                                                       : plain;
    target->setFocus();
    // The key goes to whatever has the focus, so pressing before it has moved would test the wrong
    // context.
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }));
    received.clear();
    ASSERT_EQ(QProcess::execute("xdotool", {"key", QString::fromStdString(xdotool_keys(row.keystroke))}), 0);
    // xdotool's exit code only tells that the key was sent. The event is handled while this wait
    // runs the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000));
    // Comparing the whole list also fails a press that sent a second command, not just a wrong
    // one.
    EXPECT_EQ(received, std::vector<std::string>{describe(*row.action)});
  }
}

}  // namespace
}  // namespace ov_views::shell::menus

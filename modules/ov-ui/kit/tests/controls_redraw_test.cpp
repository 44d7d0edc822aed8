// Panels render every control on each change of the model, many times a
// second while a movie plays: a control set again as it was must not be
// drawn again, and one whose face changed must be.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

#include "kit_testing.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/hint/hint_label.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/paints.h"

namespace ov_ui::deck {
namespace {

using ov_ui_testing::kit;
using ov_ui_testing::show_active;

// The finish is shared by the whole process, so each test sets Silver itself rather than rely on
// what ran before it.
class ControlsRedraw : public testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit();
    Theme::set_finish(Finish::Silver);
  }
};

// Each call builds new props that differ only in the value. Setting an equal value therefore tests
// that the control compares contents, not that it was handed the same object.
Knob::Props knob_props(double value) {
  Knob::Props props;
  props.id = "simple/glow/knob";
  props.label = "Glow";
  props.value = value;
  return props;
}

numeric_entry::NumericEntry::Props entry_props(double value) {
  numeric_entry::NumericEntry::Props props;
  props.id = "simple/glow/numeric";
  props.label = "Glow";
  props.range = {0, 1};
  props.value = value;
  return props;
}

rack::RackChoice::Props choice_props(std::uint32_t selected) {
  rack::RackChoice::Props props;
  props.options = {{"One", {}, {}, 0}, {"Two", {}, {}, 1}};
  props.id = "simple/mask/menu";
  props.label = "Mask";
  props.selected = selected;
  return props;
}

// Only the text varies; the hint and id stay the same, so a redraw can only come from the text.
hint::HintLabelProps label_props(std::string text) {
  return {.hint = hint::Hint("Glow", "How far the light spreads"), .text = std::move(text), .id = "simple/glow/hint",
          .color = std::nullopt};
}

TEST_F(ControlsRedraw, AControlSetAgainAsItWasIsNotDrawnAgain) {
  QWidget window;
  window.resize(400, 120);
  auto* layout = new QHBoxLayout(&window);
  auto* knob = new Knob;
  auto* entry = new numeric_entry::NumericEntry;
  auto* choice = new rack::RackChoice;
  auto* label = new hint::HintLabel;
  auto* plain = new QWidget;
  // A bare QWidget has no size hint, so the fixed size gives it an area in the layout.
  plain->setFixedSize(16, 16);
  // The controls get their first props before the window shows and before the watch begins, so
  // each case starts from a control that already has a face.
  knob->set(knob_props(0.5));
  entry->set(entry_props(0.5));
  choice->set(choice_props(0));
  label->set_props(label_props("GLOW"));
  for (QWidget* widget : {static_cast<QWidget*>(knob), static_cast<QWidget*>(entry), static_cast<QWidget*>(choice),
                          static_cast<QWidget*>(label), plain})
    layout->addWidget(widget);
  show_active(&window);
  ov_ui_testing::PaintWatch paints(plain);
  for (QWidget* widget : {static_cast<QWidget*>(knob), static_cast<QWidget*>(entry), static_cast<QWidget*>(choice),
                          static_cast<QWidget*>(label)})
    paints.watch(widget);

  // same sets what the control already shows, and changed sets something that looks different.
  // Each case needs both: a control that never redraws would pass the first check, and one that
  // always redraws would pass the second.
  struct Case {
    const char* name;
    QWidget* control;
    std::function<void()> same, changed;
  } cases[] = {
      {"knob", knob, [&] { knob->set(knob_props(0.5)); }, [&] { knob->set(knob_props(0.7)); }},
      {"knob back", knob, [&] { knob->set(knob_props(0.7)); }, [&] { knob->set(knob_props(0.5)); }},
      {"numeric entry", entry, [&] { entry->set(entry_props(0.5)); }, [&] { entry->set(entry_props(0.25)); }},
      {"choice", choice, [&] { choice->set(choice_props(0)); }, [&] { choice->set(choice_props(1)); }},
      {"hint label", label, [&] { label->set_props(label_props("GLOW")); },
       [&] { label->set_props(label_props("BLOOM")); }},
      {"finish", knob, [&] { knob->set(knob_props(0.5)); }, [&] {
         // The knob's props stay equal here and only the finish differs, so a knob that compared
         // nothing but its props would keep its old face.
         Theme::set_finish(Finish::Black);
         knob->set(knob_props(0.5));
       }},
  };
  // The order of the cases matters, since each leaves its control as changed set it: "knob" ends
  // at 0.7, "knob back" starts there and returns to 0.5, and "finish" counts on that 0.5. Within a
  // case, same has to run first for the same reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(paints.drawn_after(c.control, c.same));
    EXPECT_TRUE(paints.drawn_after(c.control, c.changed));
  }
  // Puts the shared finish back, so that tests without this fixture do not run in Black.
  Theme::set_finish(Finish::Silver);
}

}  // namespace
}  // namespace ov_ui::deck

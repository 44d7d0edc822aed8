/*
 * Builds rows of rack choices, numeric entries and hex entries in their resting states, and adds
 * states that only input can bring about. Each sample starts from shared props, changes a field or
 * two and has built() make the control. For an open choice or a rejected entry, snapshot() runs a
 * callback that creates the control in a scope and drives it with made-up events. Those events go
 * through QApplication, so the application has to exist before a sample is built.
 */
#include "entry_samples.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMouseEvent>

#include "overlay_samples.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/hex_entry/hex_entry.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/rack/rack_choice.h"

namespace ov_gallery {
namespace {

using ov_ui::ElementScope;
using ov_ui::hex_entry::HexEntry;
using ov_ui::numeric_entry::NumericEntry;
using ov_ui::rack::ChoiceOption;
using ov_ui::rack::RackChoice;

QWidget* row_of(std::initializer_list<QWidget*> widgets) {
  auto* host = new QWidget;
  auto* layout = new QHBoxLayout(host);
  layout->setContentsMargins(2, 2, 2, 4);
  layout->setSpacing(10);
  for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignVCenter);
  layout->addStretch();
  return host;
}

// Sends a left press and release straight to the widget. The release reports no button held, since
// Qt's buttons() gives the state after the event. The point (5, 5) must lie inside the widget, so
// it needs its size first. Events queued by the click are handled before this returns.
void click(QWidget* widget) {
  const QPointF at(5, 5);
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  QApplication::processEvents();
}

RackChoice::Props modes(const char* id) {
  RackChoice::Props props;
  props.id = id;
  props.label = "Tracking";
  props.options = {{"Locked", {}, "Servo", 0},
                   {"Drifting", "Slow wander", "Servo", 1},
                   {"Manual", {}, {}, 2},
                   {"Off", {}, "Bypass", 3}};
  props.selected = 1;
  props.on_change = [](std::uint32_t) {};
  return props;
}

// The props type cannot be deduced from the argument, so callers name the control:
// built<RackChoice>(...). Props come in by value, which leaves the caller's copy usable.
template <class W>
W* built(typename W::Props props) {
  auto* widget = new W;
  widget->set(std::move(props));
  return widget;
}

NumericEntry::Props number(const char* id, double value, ov_ui::numeric::Range range) {
  NumericEntry::Props props;
  props.id = id;
  props.label = "Gain";
  props.range = range;
  props.value = value;
  return props;
}

}  // namespace

QWidget* rack_choice_sample() {
  auto narrow = modes("gallery/choice/narrow");
  narrow.width = 90;
  auto disabled = modes("gallery/choice/disabled");
  disabled.disabled = true;
  auto none = modes("gallery/choice/none");
  // The options carry the numbers 0 to 3, so 9 matches none of them.
  none.selected = 9;
  auto* open = snapshot(300, 290, [](ElementScope& scope) {
    auto& choice = scope.child<RackChoice>("gallery/choice/open");
    choice.set(modes("gallery/choice/open"));
    choice.move(16, 8);
    // No layout places the control here, so it is given its size by hand before the click.
    choice.resize(choice.sizeHint());
    QApplication::processEvents();
    click(&choice);
  });
  return row_of({built<RackChoice>(modes("gallery/choice")), built<RackChoice>(narrow), built<RackChoice>(none),
                 built<RackChoice>(disabled), open});
}

QWidget* numeric_entry_sample() {
  auto dim = number("gallery/entry/dim", 5, {0, 10});
  dim.bright = false;
  auto disabled = number("gallery/entry/disabled", 500, {0, 1000});
  disabled.disabled = true;
  auto labelled = number("gallery/entry/auto", 0, {0, 1});
  labelled.display_text = "Auto";
  auto* invalid = snapshot(300, 110, [](ElementScope& scope) {
    auto& entry = scope.child<NumericEntry>("gallery/entry/invalid");
    ov_ui::deck::EditGroup group;
    auto props = number("gallery/entry/invalid", 0.5, {0, 1});
    // With a scale of 100 the range of 0 to 1 reads as 0 to 100 %, so the 150 typed below stands
    // for 1.5 and lies outside it.
    props.scale = 100;
    props.unit = "%";
    props.edit_group = group;
    entry.set(props);
    entry.move(20, 10);
    QApplication::processEvents();
    click(&entry);
    QInputMethodEvent typed;
    typed.setCommitString("150");
    QApplication::sendEvent(entry.editor(), &typed);
    // Settling comes after the text has been committed; before that, there would be no typed value
    // to judge.
    group.settle();
    QApplication::processEvents();
  });
  return row_of({built<NumericEntry>(number("gallery/entry", 0.5, {0, 1})), built<NumericEntry>(dim),
                 built<NumericEntry>(disabled), built<NumericEntry>(labelled), invalid});
}

QWidget* hex_entry_sample() {
  HexEntry::Props plain{"gallery/hex", "#FF8040", {}, std::nullopt, false};
  HexEntry::Props disabled{"gallery/hex/disabled", "#336699", {}, std::nullopt, true};
  return row_of({built<HexEntry>(plain), built<HexEntry>(disabled)});
}

}  // namespace ov_gallery

/*
 * Reports the descriptions that renders attach to widgets through Qt's accessibility layer, and
 * carries requests from assistive technology back to the registered handlers. A render fills the
 * A11yData in a widget's element data through A11yNode::apply and the setters beside it;
 * ElementAccessible, built by the installed factory, reads that data afresh at each query. Changes
 * to a description are queued by announce_later, and announce_waiting compares the finished
 * description with the copy last told. Action handlers, new values and text replacements run
 * inside update(), so their effects are gathered like those of other input.
 */
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

#include "element_data.h"
#include "element_accessible.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/a11y/text_access.h"

namespace ov_ui {
namespace {

using a11y::A11yAction;
using a11y::Role;

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// Some roles share a Qt role and are told apart by state() instead: a search field by searchEdit,
// a check box menu item by checkable once its toggled value is set.
QAccessible::Role qt_role(Role role) {
  switch (role) {
    case Role::Button: return QAccessible::Button;
    case Role::CheckBox: return QAccessible::CheckBox;
    case Role::RadioButton: return QAccessible::RadioButton;
    case Role::ComboBox: return QAccessible::ComboBox;
    case Role::ListBox: return QAccessible::List;
    case Role::ListBoxOption: return QAccessible::ListItem;
    case Role::Group: return QAccessible::Grouping;
    case Role::Slider: return QAccessible::Slider;
    case Role::TextField:
    case Role::SearchField: return QAccessible::EditableText;
    case Role::StaticText: return QAccessible::StaticText;
    case Role::Heading: return QAccessible::Heading;
    case Role::Menu: return QAccessible::PopupMenu;
    case Role::MenuItem:
    case Role::MenuItemCheckBox: return QAccessible::MenuItem;
    case Role::Dialog: return QAccessible::Dialog;
    case Role::Tab: return QAccessible::PageTab;
    case Role::TabList: return QAccessible::PageTabList;
    case Role::TextRun: return QAccessible::StaticText;
    case Role::Image: return QAccessible::Graphic;
  }
  return QAccessible::Client;
}

// Custom action names: Qt has no standard ones for these.
const QString& expand_action() {
  static const QString name = QStringLiteral("expand");
  return name;
}
const QString& collapse_action() {
  static const QString name = QStringLiteral("collapse");
  return name;
}

bool run_handlers(QWidget* widget, A11yAction action) {
  auto* data = find_element_data(*widget);
  if (!data) return false;
  // The handlers are copied out first, since one that runs may subscribe or unsubscribe and so
  // change the list being walked.
  std::vector<std::shared_ptr<A11yHandler>> handlers;
  for (const auto& [kind, handler] : data->a11y_handlers.actions)
    if (kind == action) handlers.push_back(handler);
  if (handlers.empty()) return false;
  update([&] {
    // Checked right before each run, so a handler that an earlier one in this round unsubscribed
    // is skipped although the copy still holds it.
    for (const auto& handler : handlers)
      if (handler->live) handler->run();
  });
  return true;
}

bool has_handler(const ElementData& data, A11yAction action) {
  return std::any_of(data.a11y_handlers.actions.begin(), data.a11y_handlers.actions.end(),
                     [&](const auto& entry) { return entry.first == action; });
}

// Returning null leaves the widget to Qt's other factories, so a widget without an applied
// description keeps the accessible object Qt would give it.
QAccessibleInterface* make_element_accessible(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const auto* data = find_element_data(*widget);
  if (!data || !data->a11y.applied) return nullptr;
  return new ElementAccessible(widget);
}

// Installs the factory on the first call and does nothing afterwards; apply calls it each time, so
// no separate start-up step is needed.
void install_factory() {
  static const bool installed = [] {
    QAccessible::installFactory(make_element_accessible);
    return true;
  }();
  (void)installed;
}

// Tells assistive technology what a new description changed.
void announce(QWidget& element, const A11yData& before, const A11yData& after) {
  if (before.label != after.label) {
    QAccessibleEvent event(&element, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
  if (before.description != after.description) {
    QAccessibleEvent event(&element, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
  // A value is news when its text differs, when a range appears, or when the number in the range
  // moves. If there is a range its number is sent and not the text: a slider going from 0.5 to 0.6
  // sends 0.6.
  if (before.value != after.value || (after.range && (!before.range || before.range->value != after.range->value))) {
    QAccessibleValueChangeEvent event(&element, after.range ? QVariant(after.range->value)
                                                            : QVariant(qt_text(after.value.value_or(""))));
    QAccessible::updateAccessibility(&event);
  }
  const auto disabled = [](const A11yData& data) { return data.flags && data.flags->disabled; };
  if (disabled(before) != disabled(after) || before.expanded != after.expanded || before.toggled != after.toggled ||
      before.selected != after.selected) {
    // The bits in this event mark which states changed, not what they are now; a client reads the
    // new ones from state(). Opening or closing changes two of them, expanded and collapsed, so
    // both are marked.
    QAccessible::State changed;
    changed.disabled = disabled(before) != disabled(after);
    changed.expanded = changed.collapsed = before.expanded != after.expanded;
    changed.checked = before.toggled != after.toggled;
    changed.selected = before.selected != after.selected;
    QAccessibleStateChangeEvent event(&element, changed);
    QAccessible::updateAccessibility(&event);
  }
}

// Guarded pointers, because a widget may be deleted between being queued and being announced; its
// entry then reads as null.
std::vector<QPointer<QWidget>>& waiting_announcements() {
  static std::vector<QPointer<QWidget>> waiting;
  return waiting;
}

// A render builds a description anew, piece by piece, each render: only
// what the finished one holds that the last one told did not is news, told
// once the update is over. Told at every piece, a screen reader heard every
// name of the window change with every render, thousands a second, and lost
// the one change among them.
void announce_later(QWidget& element) {
  auto& data = element_data(element);
  // The flag keeps a widget in the queue once, however many pieces of its description are set
  // before the announcement.
  if (data.announcement_waiting) return;
  data.announcement_waiting = true;
  auto& waiting = waiting_announcements();
  waiting.emplace_back(&element);
  // The first entry has scheduled the run already, and that run takes the whole queue, so later
  // entries only join it.
  if (waiting.size() > 1) return;
  // Outside an update there is no end to wait for, so a zero timer lets the current code finish
  // its description first.
  if (updates().updating()) defer(announce_waiting);
  else QTimer::singleShot(0, qApp, announce_waiting);
}

// The first description replaces whatever object Qt made for the widget
// before, so that the next query builds ours.
void take_over(QWidget& element) {
  // The description is marked applied before this call, so a widget Qt has not been asked about
  // yet gets an ElementAccessible from the query itself. Only an object of another class, made
  // earlier and cached by Qt, is dropped.
  auto* existing = QAccessible::queryAccessibleInterface(&element);
  if (existing && !dynamic_cast<ElementAccessible*>(existing))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

// The lit row of a focused menu is the focused element as far as a screen
// reader can tell.
bool stands_for_focus(const QWidget& widget) {
  // The nearest ancestor that names this widget as its active descendant decides, by whether it
  // has the keyboard focus itself.
  for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget())
    if (const auto* data = find_element_data(*up); data && data->a11y.active_descendant == &widget)
      return up->hasFocus();
  return false;
}

A11yData& fresh_description(QWidget& element) {
  auto& data = element_data(element);
  // The first piece set after a render wipes the old description, and the pieces after it add to
  // the new one. A render that no longer sets a toggled value therefore leaves none behind. Every
  // setter has to come through here, or it would write into a description about to be wiped.
  if (data.rendered_anew) {
    data.rendered_anew = false;
    data.a11y = A11yData{};
  }
  return data.a11y;
}

}  // namespace

ElementAccessible::ElementAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

// Null until apply has run for the current description; the callers then fall back to what Qt says
// about the plain widget or to an empty value.
const A11yData* ElementAccessible::description() const {
  const auto* data = find_element_data(*widget());
  return data && data->a11y.applied ? &data->a11y : nullptr;
}

QAccessible::Role ElementAccessible::role() const {
  const auto* data = description();
  return data ? qt_role(data->role) : QAccessibleWidget::role();
}

QString ElementAccessible::text(QAccessible::Text kind) const {
  const auto* data = description();
  if (!data) return QAccessibleWidget::text(kind);
  switch (kind) {
    case QAccessible::Name: return qt_text(data->label);
    case QAccessible::Value: return qt_text(data->value.value_or(""));
    case QAccessible::Description: return qt_text(data->description.value_or(""));
    default: return QAccessibleWidget::text(kind);
  }
}

// Only the value of an editable text can be set from outside; a name or description goes to Qt's
// own handling.
void ElementAccessible::setText(QAccessible::Text kind, const QString& text) {
  if (auto* editable = editable_text(); editable && kind == QAccessible::Value)
    update([&] { editable->set_text(text); });
  else
    QAccessibleWidget::setText(kind, text);
}

QAccessible::State ElementAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  const auto* data = description();
  if (!data) return state;
  // The flags only add to Qt's state: a widget disabled in Qt stays disabled even if its
  // description does not say so.
  if (data->flags && data->flags->disabled) state.disabled = true;
  if (data->flags && data->flags->read_only) state.readOnly = true;
  // An unset optional differs from false: without a value the element is not expandable at all,
  // while false makes it expandable and collapsed. Toggled and selected follow the same rule.
  if (data->expanded) {
    state.expandable = true;
    state.expanded = *data->expanded;
    state.collapsed = !*data->expanded;
  }
  if (data->toggled) {
    state.checkable = true;
    state.checked = *data->toggled;
  }
  if (data->selected) {
    state.selectable = true;
    state.selected = *data->selected;
  }
  if (stands_for_focus(*widget())) state.focused = true;
  if (data->role == Role::SearchField) state.searchEdit = true;
  if (data->role == Role::TextField || data->role == Role::SearchField) state.editable = true;
  return state;
}

// Each interface is offered only while there is data behind it, so a client never finds a value
// interface without a range. The cast to the exact base matters, as the result is a void pointer
// and each base may lie at its own address within the object.
void* ElementAccessible::interface_cast(QAccessible::InterfaceType type) {
  const auto* data = find_element_data(*widget());
  if (type == QAccessible::ValueInterface && data && data->a11y.range)
    return static_cast<QAccessibleValueInterface*>(this);
  if (type == QAccessible::TextInterface && data && data->a11y_handlers.text)
    return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface && editable_text())
    return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QStringList ElementAccessible::actionNames() const {
  QStringList names;
  const auto* data = find_element_data(*widget());
  // Both the description and the widget itself can disable an element; either one withdraws the
  // actions added here.
  const bool enabled = !(data && data->a11y.flags && data->a11y.flags->disabled) && widget()->isEnabled();
  if (data && enabled) {
    if (!data->clicks.empty()) names << pressAction();
    if (has_handler(*data, A11yAction::Increment)) names << increaseAction();
    if (has_handler(*data, A11yAction::Decrement)) names << decreaseAction();
    if (has_handler(*data, A11yAction::Expand)) names << expand_action();
    if (has_handler(*data, A11yAction::Collapse)) names << collapse_action();
  }
  // Qt's own actions come after these, without repeating a name already listed.
  for (const auto& name : QAccessibleWidget::actionNames())
    if (!names.contains(name)) names << name;
  return names;
}

void ElementAccessible::doAction(const QString& name) {
  // Checks against the list as it is now, so a name the client read before the element was
  // disabled or the handler removed does nothing.
  if (!actionNames().contains(name)) return;
  if (name == pressAction()) click(widget(), ClickSource::Accessibility);
  else if (name == increaseAction()) run_handlers(widget(), A11yAction::Increment);
  else if (name == decreaseAction()) run_handlers(widget(), A11yAction::Decrement);
  else if (name == expand_action()) run_handlers(widget(), A11yAction::Expand);
  else if (name == collapse_action()) run_handlers(widget(), A11yAction::Collapse);
  else QAccessibleWidget::doAction(name);
}

QStringList ElementAccessible::keyBindingsForAction(const QString& name) const {
  return QAccessibleWidget::keyBindingsForAction(name);
}

QVariant ElementAccessible::currentValue() const {
  const auto* data = description();
  return data && data->range ? QVariant(data->range->value) : QVariant();
}

void ElementAccessible::setCurrentValue(const QVariant& value) {
  auto* data = find_element_data(*widget());
  if (!data || !value.canConvert<double>()) return;
  // A copy of the shared pointers: a handler may subscribe or unsubscribe while the loop runs, and
  // each function stays alive until the loop ends.
  auto handlers = data->a11y_handlers.set_value;
  const double number = value.toDouble();
  update([&] {
    for (const auto& handler : handlers) (*handler)(number);
  });
}

QVariant ElementAccessible::maximumValue() const {
  const auto* data = description();
  return data && data->range ? QVariant(data->range->max) : QVariant();
}

QVariant ElementAccessible::minimumValue() const {
  const auto* data = description();
  return data && data->range ? QVariant(data->range->min) : QVariant();
}

QVariant ElementAccessible::minimumStepSize() const {
  const auto* data = description();
  return data && data->range ? QVariant(data->range->step) : QVariant();
}

// Unlike description(), this does not ask for an applied description: text registered with
// set_text_access is served either way.
a11y::TextAccess* ElementAccessible::text_access() const {
  const auto* data = find_element_data(*widget());
  return data ? data->a11y_handlers.text : nullptr;
}

// Null for read-only text as well as for no text, so callers need one check before they write.
a11y::TextAccess* ElementAccessible::editable_text() const {
  auto* text = text_access();
  return text && text->editable() ? text : nullptr;
}

// There is one selection at most, at index 0; any other index, or no text, gives 0 and 0.
void ElementAccessible::selection(int index, int* start, int* end) const {
  *start = *end = 0;
  if (auto* text = text_access(); text && index == 0) std::tie(*start, *end) = text->selection();
}

int ElementAccessible::selectionCount() const {
  auto* text = text_access();
  if (!text) return 0;
  const auto [start, end] = text->selection();
  // A bare cursor is an empty selection: 4 to 4 counts as none, 4 to 6 as one.
  return start != end ? 1 : 0;
}

void ElementAccessible::addSelection(int start, int end) { setSelection(0, start, end); }

void ElementAccessible::removeSelection(int index) {
  if (auto* text = text_access(); text && index == 0) {
    // Collapses the selection onto the cursor, which stays where it was.
    const int cursor = text->cursor();
    text->set_selection(cursor, cursor);
  }
}

void ElementAccessible::setSelection(int index, int start, int end) {
  if (auto* text = text_access(); text && index == 0) update([&] { text->set_selection(start, end); });
}

int ElementAccessible::cursorPosition() const {
  auto* text = text_access();
  return text ? text->cursor() : 0;
}

// Moving the cursor is selecting an empty range at the new position.
void ElementAccessible::setCursorPosition(int position) { setSelection(0, position, position); }

QString ElementAccessible::text(int start, int end) const {
  auto* text = text_access();
  // The end is exclusive: 2 to 5 gives the three characters at 2, 3 and 4.
  return text ? text->text().mid(start, end - start) : QString();
}

int ElementAccessible::characterCount() const {
  auto* text = text_access();
  return text ? static_cast<int>(text->text().size()) : 0;
}

QRect ElementAccessible::characterRect(int offset) const {
  auto* text = text_access();
  if (!text) return {};
  const QRect local = text->character_rect(offset);
  // TextAccess works in the widget's coordinates and Qt asks for the screen's. An empty rectangle
  // is returned as a null one and not mapped, or it would look like a real place on the screen.
  return local.isEmpty() ? QRect() : QRect(widget()->mapToGlobal(local.topLeft()), local.size());
}

int ElementAccessible::offsetAtPoint(const QPoint& point) const {
  auto* text = text_access();
  // The point comes in screen coordinates; -1 says there is no text to hit.
  return text ? text->offset_at(widget()->mapFromGlobal(point)) : -1;
}

void ElementAccessible::scrollToSubstring(int, int) {}

QString ElementAccessible::attributes(int offset, int* start, int* end) const {
  *start = *end = offset;
  return {};
}

void ElementAccessible::deleteText(int start, int end) { replaceText(start, end, QString()); }

void ElementAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

// Deleting and inserting come through here too, as a replacement by nothing and a replacement of
// an empty range.
void ElementAccessible::replaceText(int start, int end, const QString& text) {
  auto* editable = editable_text();
  if (!editable) return;
  update([&] {
    // Replacing the whole text sets it in one step; any other range is selected and then replaced.
    // With "abc", 0 to 3 sets the text, while an insertion at 3 selects 3 to 3 and adds there. An
    // insertion at 0 into empty text also takes the first way.
    if (start <= 0 && end >= editable->text().size()) {
      editable->set_text(text);
      return;
    }
    editable->set_selection(start, end);
    editable->replace_selection(text);
  });
}

namespace a11y {

std::string_view role_name(Role role) {
  // Indexed by the enum's numeric value, so the names have to stand in the order of Role, and a
  // role added or moved there needs the same change here.
  static constexpr std::array<std::string_view, 20> kNames = {
      "button",      "check box", "radio button", "combo box", "list box", "list-box option", "group",
      "slider",      "text field", "search field", "static text", "heading", "menu",
      "menu item",   "menu item check box", "dialog", "tab", "tab list", "text run", "image"};
  return kNames[static_cast<std::size_t>(role)];
}

std::string as_written(std::string_view shown) {
  const QString text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
  // Text with a lower-case letter in it comes back unchanged. Text in capitals is turned into a
  // sentence: "PLAY ALL" becomes "Play all". Digits alone, such as "12", pass through the
  // conversion as they are.
  if (text != text.toUpper()) return std::string(shown);
  return (text.left(1) + text.mid(1).toLower()).toStdString();
}

// The factory has to be installed before take_over, whose query relies on it to build the object
// for this widget.
QWidget& A11yNode::apply(QWidget& element, std::string_view id) const {
  install_factory();
  auto& data = fresh_description(element);
  data.applied = true;
  data.role = role;
  const auto name = QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
  if (element.objectName() != name) element.setObjectName(name);
  data.label = label;
  // Optional parts are copied only if set. The wipe at the start of a render has cleared the rest,
  // and a second apply in the same render keeps what the first one gave.
  if (value) data.value = value;
  if (description) data.description = description;
  if (placeholder) data.placeholder = placeholder;
  if (range) data.range = range;
  if (expanded) data.expanded = expanded;
  if (disabled || invalid || read_only) data.flags = A11yData::Flags{disabled, invalid, read_only};
  // Nothing has been announced before the first description is told, so the takeover is tried only
  // until then.
  if (!element_data(element).announced) take_over(element);
  announce_later(element);
  return element;
}

void render_anew(QWidget& element) { mark_rendered(element); }

void set_toggled(QWidget& element, std::optional<bool> toggled) {
  auto& data = fresh_description(element);
  data.toggled = toggled;
  // Before apply has run in this render there is no need to queue anything: apply queues the
  // element itself and the comparison then sees this value too.
  if (data.applied) announce_later(element);
}

void set_selected(QWidget& element, std::optional<bool> selected) {
  auto& data = fresh_description(element);
  data.selected = selected;
  if (data.applied) announce_later(element);
}

void set_position(QWidget& element, std::optional<SetPosition> position) {
  // Not queued for an announcement, as announce() does not compare positions; a client reads it
  // when it asks.
  fresh_description(element).position = position;
}

void set_active_descendant(QWidget& element, QWidget* descendant) {
  fresh_description(element).active_descendant = descendant;
  // Kept apart from the description, which each render starts anew: a
  // render that keeps the lit row must not announce it again.
  auto& data = element_data(element);
  if (data.announced_descendant == descendant) return;
  // Recorded before the checks below, so a cleared row is remembered without an event and lighting
  // the same row again later counts as a change.
  data.announced_descendant = descendant;
  if (!descendant || !QAccessible::isActive()) return;
  QAccessibleEvent changed(&element, QAccessible::ActiveDescendantChanged);
  changed.setChild(QAccessible::queryAccessibleInterface(&element)->indexOfChild(
      QAccessible::queryAccessibleInterface(descendant)));
  QAccessible::updateAccessibility(&changed);
  // The desktop's bridge passes no active-descendant change on; a screen
  // reader follows focus events, as it does through a native menu's items.
  if (!element.hasFocus()) return;
  QAccessibleEvent focus(descendant, QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

}  // namespace a11y

void announce_waiting() {
  // Empties the queue before walking it, so that an element queued meanwhile is the first of a new
  // queue and schedules a new run.
  auto waiting = std::exchange(waiting_announcements(), {});
  for (const auto& element : waiting) {
    if (!element) continue;
    auto* data = find_element_data(*element);
    if (!data) continue;
    // Cleared before the events go out; a description changed in answer to one of them can then
    // queue the element again.
    data->announcement_waiting = false;
    // A first description has nothing to be compared with and is recorded without events.
    if (data->announced && QAccessible::isActive()) announce(*element, *data->announced, data->a11y);
    // Recorded even while accessibility is off, so a screen reader started later hears only the
    // changes from then on.
    data->announced = data->a11y;
  }
}

void announce_active_descendant_later(QWidget& element) {
  const auto* data = find_element_data(element);
  if (!data || !data->a11y.active_descendant || !QAccessible::isActive()) return;
  QTimer::singleShot(0, &element, [guard = QPointer<QWidget>(&element)] {
    // Everything is read again when the timer fires, since by then the lit row may be another one
    // or the focus may have left the element.
    const auto* data = guard ? find_element_data(*guard) : nullptr;
    if (!data || !data->a11y.active_descendant || !guard->hasFocus()) return;
    QAccessibleEvent focus(data->a11y.active_descendant.data(), QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  });
}

namespace a11y {

Subscription on_action(QWidget& element, A11yAction action, std::function<void()> handler) {
  auto entry = std::make_shared<A11yHandler>(A11yHandler{std::move(handler)});
  element_data(element).a11y_handlers.actions.emplace_back(action, entry);
  // Holds the widget and the entry weakly: the subscription may outlive both, and then has nothing
  // to undo.
  return Subscription([guard = QPointer<QWidget>(&element), weak = std::weak_ptr<A11yHandler>(entry)] {
    auto entry = weak.lock();
    if (!entry) return;
    // Marked first, for a round in run_handlers that has already copied this entry; removing it
    // from the list alone would not stop that round.
    entry->live = false;
    if (auto* data = guard ? find_element_data(*guard) : nullptr)
      std::erase_if(data->a11y_handlers.actions, [&](const auto& item) { return item.second == entry; });
  });
}

Subscription on_set_value(QWidget& element, std::function<void(double)> handler) {
  auto entry = std::make_shared<std::function<void(double)>>(std::move(handler));
  element_data(element).a11y_handlers.set_value.push_back(entry);
  return Subscription([guard = QPointer<QWidget>(&element), weak = std::weak_ptr<std::function<void(double)>>(entry)] {
    auto entry = weak.lock();
    if (!entry) return;
    // Compares pointers and not functions, so of two equal handlers only the one registered here
    // goes.
    if (auto* data = guard ? find_element_data(*guard) : nullptr) std::erase(data->a11y_handlers.set_value, entry);
  });
}

// The pointer is stored as given and not owned, so the access object has to outlive its
// registration; passing null withdraws the text interfaces.
void set_text_access(QWidget& element, TextAccess* access) { element_data(element).a11y_handlers.text = access; }

}  // namespace a11y
}  // namespace ov_ui

#include <QAbstractSlider>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "element_data.h"
#include "key_filter.h"
#include "ov_ui/keys.h"
#include "ov_ui/keys/qt_keys.h"
#include "ov_ui/window.h"

namespace ov_ui {
namespace {

constexpr const char* kKeyboardModalityProperty = "ovKeyboardModality";

std::vector<KeyNode*> key_nodes(const std::vector<QWidget*>& widgets) {
  std::vector<KeyNode*> nodes;
  for (auto* widget : widgets)
    if (auto* data = find_element_data(*widget)) nodes.push_back(&data->keys);
  return nodes;
}

bool takes_tab_focus(QWidget* widget) {
  const auto* data = find_element_data(*widget);
  if (data && data->tab_stop) return *data->tab_stop;
  return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// Side by side: they share more than a few pixels of height (or half of
// a smaller one), so that a key set a little lower stays in its row and a
// column is read whole before the column to its right, while rows that
// touch or barely meet stay apart.
bool same_row(const QRect& a, const QRect& b) {
  const int shared = std::min(a.top() + a.height(), b.top() + b.height()) - std::max(a.top(), b.top());
  return shared > std::min(4, std::min(a.height(), b.height()) / 2);
}

// The stops below `widget` as they are read: its children in rows from the
// top, each row from the left, each child's stops together; but a key that
// stands wholly above the first stop of the column to its left (a key at a
// panel's top right, beside its title) is read before that column. The
// order they were made in, or put into a layout, says nothing of where
// they stand.
std::vector<QWidget*> stops_below(QWidget* widget, QWidget* root) {
  struct Group {
    QRect box;
    QRect first;  // its first stop
    std::vector<QWidget*> stops;
  };
  std::vector<Group> groups;
  for (auto* object : widget->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow() || !child->isVisibleTo(root) || !child->isEnabled()) continue;
    Group group;
    if (takes_tab_focus(child)) group.stops.push_back(child);
    for (QWidget* inner : stops_below(child, root)) group.stops.push_back(inner);
    if (group.stops.empty()) continue;
    // A scrolled panel's content stands where the panel shows it.
    const QRect shown = child->geometry() & widget->rect();
    group.box = shown.isEmpty() ? child->geometry() : shown;
    group.first = QRect(group.stops.front()->mapTo(widget, QPoint(0, 0)), group.stops.front()->size());
    groups.push_back(std::move(group));
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return std::pair(a.box.top(), a.box.left()) < std::pair(b.box.top(), b.box.left());
  });
  std::vector<QWidget*> stops;
  for (std::size_t start = 0; start < groups.size();) {
    std::size_t end = start + 1;
    while (end < groups.size() && same_row(groups[start].box, groups[end].box)) ++end;
    const auto first = groups.begin() + std::ptrdiff_t(start), last = groups.begin() + std::ptrdiff_t(end);
    std::stable_sort(first, last, [](const Group& a, const Group& b) {
      return std::pair(a.box.left(), a.box.top()) < std::pair(b.box.left(), b.box.top());
    });
    for (auto at = first + 1; at < last; ++at)
      for (auto moving = at; moving > first && moving->box.bottom() < std::prev(moving)->first.top(); --moving)
        std::iter_swap(moving, std::prev(moving));
    for (; start < end; ++start) stops.insert(stops.end(), groups[start].stops.begin(), groups[start].stops.end());
  }
  return stops;
}

void set_keyboard_modality(QWidget* window, bool keyboard) {
  if (window->property(kKeyboardModalityProperty).toBool() == keyboard) return;
  window->setProperty(kKeyboardModalityProperty, keyboard);
  // The focused widget's ring appears or goes.
  if (auto* focused = window->focusWidget()) focused->update();
}

struct Interceptor {
  KeyInterceptor intercept;
  bool live = true;
};

std::vector<std::shared_ptr<Interceptor>>& interceptors() {
  static std::vector<std::shared_ptr<Interceptor>> list;
  return list;
}

bool intercepted(QWidget* window, const KeyDown& key) {
  const auto list = interceptors();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->live && (*it)->intercept(window, key)) return true;
  return false;
}

bool is_click_key(const QKeyEvent& event) {
  const auto key = event.key();
  return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
         (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class KeyFilter final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        return key_press(watched, static_cast<QKeyEvent*>(event));
      case QEvent::KeyRelease:
        return key_release(watched, static_cast<QKeyEvent*>(event));
      case QEvent::Polish:
        // A panel that scrolls is no stop of its own: the controls in it
        // are, the kit's Tab scrolls to them, and a screen reader would
        // hear the panel as nothing. A press in it leaves the keyboard
        // where it was. Qt gives every one the keyboard unless told not to.
        if (auto* area = qobject_cast<QScrollArea*>(watched);
            area && area->focusPolicy() == Qt::StrongFocus && !find_element_data(*area))
          area->setFocusPolicy(Qt::NoFocus);
        return false;
      case QEvent::FocusIn:
        // Qt tells the desktop of the focus right after: a screen reader
        // then reads the focused control's name, which must be news by then.
        announce_waiting();
        if (auto* widget = qobject_cast<QWidget*>(watched)) announce_active_descendant_later(*widget);
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && is_adopted(widget->window()))
          set_keyboard_modality(widget->window(), false);
        return false;
      default:
        return false;
    }
  }

 private:
  // The widget a key event of an adopted window is for; null for other
  // windows and for the copies Qt sends to the parents of a widget that
  // ignored the key.
  static QWidget* key_target(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    if (!is_adopted(window)) return nullptr;
    QWidget* focused = window->focusWidget();
    return widget == (focused ? focused : window) ? widget : nullptr;
  }

  bool key_press(QObject* watched, QKeyEvent* event) {
    QWidget* target = key_target(watched);
    if (!target) return false;
    set_keyboard_modality(target->window(), true);
    if (!event->isAutoRepeat()) {
      pressed_ = is_click_key(*event) ? target : nullptr;
      pressed_key_ = event->key();
    }
    const auto keystroke = keystroke_from(*event);
    if (!keystroke) return false;
    const KeyDown down{*keystroke, event->isAutoRepeat()};
    if (update([&] { return intercepted(target->window(), down); })) {
      pressed_ = nullptr;
      return true;
    }
    const auto path = key_nodes(dispatch_path(target));
    const bool handled = update([&] { return key_router().dispatch_key_down(down, path); });
    // Qt's own tab chain never runs in our windows: focus moves only through
    // the focus actions' handlers.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    return handled || tab;
  }

  bool key_release(QObject* watched, QKeyEvent* event) {
    QWidget* target = key_target(watched);
    if (!target || event->isAutoRepeat() || !is_click_key(*event)) return false;
    const bool same = pressed_ == target && pressed_key_ == event->key();
    pressed_ = nullptr;
    if (!same) return false;
    return click(target, event->key() == Qt::Key_Space ? ClickSource::Space : ClickSource::Enter);
  }

  QPointer<QWidget> pressed_;
  int pressed_key_ = 0;
};

}  // namespace

void install_key_filter() {
  static QPointer<KeyFilter> filter;
  if (filter) return;
  filter = new KeyFilter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

std::vector<QWidget*> dispatch_path(QWidget* leaf) {
  std::vector<QWidget*> path;
  for (QWidget* widget = leaf; widget;) {
    path.push_back(widget);
    const auto* data = find_element_data(*widget);
    widget = data && data->dispatch_parent ? data->dispatch_parent.data() : widget->parentWidget();
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void set_key_context(QWidget* widget, std::string_view context) {
  auto parsed = KeyContext::parse(context);
  if (!parsed) {
    std::fprintf(stderr, "orvelune: ui: %s\n", parsed.error().c_str());
    std::abort();
  }
  element_data(*widget).keys.set_context(std::move(*parsed));
}

void clear_key_context(QWidget* widget) {
  if (auto* data = find_element_data(*widget)) data->keys.set_context(std::nullopt);
}

std::vector<std::string> key_contexts(QWidget* widget) {
  std::vector<std::string> identifiers;
  for (auto* node : key_nodes(dispatch_path(widget)))
    if (node->context())
      for (const auto& identifier : node->context()->identifiers()) identifiers.push_back(identifier);
  return identifiers;
}

Subscription on_action(QWidget* widget, std::string_view name, ActionListener listener, Phase phase) {
  return element_data(*widget).keys.on_action(name, phase, std::move(listener));
}

Subscription on_key_down(QWidget* widget, KeyListener listener, Phase phase) {
  return element_data(*widget).keys.on_key_down(phase, std::move(listener));
}

Subscription on_click(QWidget* widget, std::function<void(ClickSource)> handler) {
  auto entry = std::make_shared<ClickEntry>(ClickEntry{std::move(handler)});
  element_data(*widget).clicks.push_back(entry);
  return Subscription([guard = QPointer<QWidget>(widget), weak = std::weak_ptr<ClickEntry>(entry)] {
    auto entry = weak.lock();
    if (!entry) return;
    entry->live = false;
    if (guard)
      if (auto* data = find_element_data(*guard)) std::erase(data->clicks, entry);
  });
}

bool has_click_handler(QWidget* widget) {
  const auto* data = find_element_data(*widget);
  return data && !data->clicks.empty();
}

bool click(QWidget* widget, ClickSource source) {
  const auto* data = find_element_data(*widget);
  if (!data || data->clicks.empty()) return false;
  auto entries = data->clicks;
  update([&] {
    for (const auto& entry : entries)
      if (entry->live) entry->handler(source);
  });
  return true;
}

bool is_action_available(QWidget* widget, std::string_view name) {
  return key_router().is_action_available(name, key_nodes(dispatch_path(widget)));
}

bool is_handled_on_path(QWidget* widget, std::string_view name) {
  return KeyRouter::is_handled_on_path(name, key_nodes(dispatch_path(widget)));
}

bool dispatch_action(QWidget* widget, const Action& action) {
  const auto path = key_nodes(dispatch_path(widget));
  return update([&] { return key_router().dispatch_action(action, path); });
}

Subscription intercept_keys(KeyInterceptor interceptor) {
  auto entry = std::make_shared<Interceptor>(Interceptor{std::move(interceptor)});
  interceptors().push_back(entry);
  return Subscription([weak = std::weak_ptr<Interceptor>(entry)] {
    auto entry = weak.lock();
    if (!entry) return;
    entry->live = false;
    std::erase(interceptors(), entry);
  });
}

void set_dispatch_parent(QWidget* widget, QWidget* opener) { element_data(*widget).dispatch_parent = opener; }

void set_tab_index(QWidget* widget, int index) { element_data(*widget).tab_index = index; }

void set_tab_stop(QWidget* widget, bool stop) { element_data(*widget).tab_stop = stop; }

std::vector<QWidget*> tab_order(QWidget* root) {
  std::vector<QWidget*> stops = stops_below(root, root);
  std::stable_sort(stops.begin(), stops.end(), [](QWidget* a, QWidget* b) {
    const auto index = [](QWidget* widget) {
      const auto* data = find_element_data(*widget);
      return data && data->tab_index ? *data->tab_index : 0;
    };
    return index(a) < index(b);
  });
  return stops;
}

bool move_focus(QWidget* root, bool forward, bool reveal_next) {
  const auto order = tab_order(root);
  if (order.empty()) return false;
  QWidget* focused = root->window()->focusWidget();
  auto at = std::find(order.begin(), order.end(), focused);
  QWidget* next = nullptr;
  if (at == order.end()) next = forward ? order.front() : order.back();
  else if (forward) next = std::next(at) == order.end() ? order.front() : *std::next(at);
  else next = at == order.begin() ? order.back() : *std::prev(at);
  next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  if (reveal_next) reveal(next);
  return true;
}

void reveal(QWidget* widget) {
  // Qt scrolls a panel to its focused child only on its own Tab path, which
  // the kit replaces: without this a control reached below the fold would
  // take the keys out of sight. Innermost panel first, so each outer one
  // then shows the inner one's view of it.
  for (QWidget* at = widget->parentWidget(); at && !at->isWindow(); at = at->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(at); area && area->widget() && area->widget()->isAncestorOf(widget))
      area->ensureWidgetVisible(widget, 0, 8);
}

bool scroll_page(QWidget* root, std::string_view key) {
  QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
  if (key == "pageup") action = QAbstractSlider::SliderPageStepSub;
  else if (key == "pagedown") action = QAbstractSlider::SliderPageStepAdd;
  else if (key == "home") action = QAbstractSlider::SliderToMinimum;
  else if (key == "end") action = QAbstractSlider::SliderToMaximum;
  if (action == QAbstractSlider::SliderNoAction) return false;
  const auto scrolls = [root](QAbstractScrollArea* area) {
    const QScrollBar* bar = area->verticalScrollBar();
    return area->isVisibleTo(root) && bar->maximum() > bar->minimum();
  };
  QAbstractScrollArea* chosen = nullptr;
  QWidget* focused = root->window()->focusWidget();
  for (QWidget* at = focused; at && at != root && !chosen; at = at->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(at); area && area->viewport()->isAncestorOf(focused) &&
                                                             scrolls(area))
      chosen = area;
  if (!chosen) {
    int largest = 0;
    for (auto* area : root->findChildren<QAbstractScrollArea*>())
      if (const int size = area->viewport()->width() * area->viewport()->height(); scrolls(area) && size > largest) {
        largest = size;
        chosen = area;
      }
  }
  if (!chosen) return false;
  chosen->verticalScrollBar()->triggerAction(action);
  return true;
}

void show_focus(QWidget* window) {
  if (window) set_keyboard_modality(window->window(), true);
}

void hide_focus(QWidget* window) {
  if (window) set_keyboard_modality(window->window(), false);
}

bool keyboard_input_last(const QWidget* widget) {
  return widget && widget->window()->property(kKeyboardModalityProperty).toBool();
}

bool focus_visible(const QWidget* widget) { return widget && widget->hasFocus() && keyboard_input_last(widget); }

QPointF press_point(const QWidget& key) {
  const QWidget* window = key.window();
  return keyboard_input_last(&key) ? QPointF(key.mapTo(window, QPoint(0, key.height())))
                                   : QPointF(window->mapFromGlobal(QCursor::pos()));
}

}  // namespace ov_ui

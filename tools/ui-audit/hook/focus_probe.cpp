#include "focus_probe.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <typeinfo>
#include <unordered_map>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/keys.h"
#include "ov_ui/overlay_host.h"
#include "ov_ui/window.h"
#include "seen.h"

namespace ui_audit {

namespace {

using Json = nlohmann::ordered_json;

Json box(const QRect& r) { return Json::array({r.x(), r.y(), r.width(), r.height()}); }

// Room left round a stop in its crops: the deck's rings lie 2 px outside
// their keys and are 1.5 px wide.
constexpr int kCropMargin = 6;

std::unordered_map<int, QPointer<QWidget>>& widgets_by_handle() {
  static std::unordered_map<int, QPointer<QWidget>> widgets;
  return widgets;
}

QWidget* widget_of(const QString& handle) {
  bool ok = false;
  const int number = handle.toInt(&ok);
  if (!ok) return nullptr;
  auto found = widgets_by_handle().find(number);
  return found == widgets_by_handle().end() ? nullptr : found->second.data();
}

// What of `w` its window and the panels round it leave to be seen: every
// ancestor clips its children, a scroll area's viewport among them.
QRect shown_part(const QWidget& w) {
  QRect shown = global_rect(w);
  for (const QWidget* at = w.parentWidget(); at; at = at->parentWidget()) {
    shown &= global_rect(*at);
    if (at->isWindow()) break;
  }
  return shown;
}

Json states_of(const QAccessible::State& s) {
  Json out = Json::array();
  const std::pair<bool, const char*> flags[] = {
      {bool(s.focusable), "focusable"}, {bool(s.focused), "focused"},     {bool(s.checkable), "checkable"},
      {bool(s.checked), "checked"},     {bool(s.checkStateMixed), "mixed"}, {bool(s.disabled), "disabled"},
      {bool(s.expandable), "expandable"}, {bool(s.expanded), "expanded"}, {bool(s.collapsed), "collapsed"},
      {bool(s.selectable), "selectable"}, {bool(s.selected), "selected"},   {bool(s.pressed), "pressed"},     {bool(s.readOnly), "read-only"},
      {bool(s.editable), "editable"},   {bool(s.hasPopup), "has-popup"},  {bool(s.modal), "modal"},
      {bool(s.invisible), "invisible"}, {bool(s.offscreen), "offscreen"},
  };
  for (const auto& [set, name] : flags)
    if (set) out.push_back(name);
  return out;
}

Json heard_json(QAccessibleInterface& a) {
  Json out = Json::object();
  out["name"] = a.text(QAccessible::Name).toStdString();
  out["role"] = atspi_role(int(a.role()));
  out["value"] = a.text(QAccessible::Value).toStdString();
  out["description"] = a.text(QAccessible::Description).toStdString();
  if (QAccessibleValueInterface* value = a.valueInterface(); value && value->currentValue().isValid())
    out["number"] = value->currentValue().toDouble();
  out["states"] = states_of(a.state());
  Json actions = Json::array();
  if (QAccessibleActionInterface* action = a.actionInterface())
    for (const QString& name : action->actionNames()) actions.push_back(name.toStdString());
  out["actions"] = std::move(actions);
  out["rect"] = box(a.rect());
  return out;
}

// The containers round `w` up to its window, innermost first: the groups
// its Tab order is read in.
Json ancestors_of(const QWidget& w) {
  Json out = Json::array();
  for (const QWidget* at = w.parentWidget(); at && !at->isWindow(); at = at->parentWidget())
    out.push_back(Json{{"handle", handle_of(const_cast<QWidget&>(*at))},
                       {"id", at->objectName().toStdString()},
                       {"rect", box(global_rect(*at))}});
  return out;
}

Json key_contexts_of(QWidget& w) {
  Json out = Json::array();
  for (const std::string& context : ov_ui::key_contexts(&w)) out.push_back(context);
  return out;
}

// The row of choices `w` is an option of, as a screen reader may hear it,
// with the legend the option draws; null when it is none.
Json row_of(QWidget& w) {
  for (QWidget* at = w.parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
    if (!dynamic_cast<ov_ui::deck::keys::SelectorKeys*>(at)) continue;
    Json row = Json::object();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(at);
    row["name"] = a ? a->text(QAccessible::Name).toStdString() : std::string();
    // The kit's texts declare no meta-object of their own.
    for (QWidget* child : w.findChildren<QWidget*>())
      if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child);
          text && text->isVisible() && !text->props().text.trimmed().isEmpty()) {
        row["legend"] = text->props().text.toStdString();
        break;
      }
    return row;
  }
  return nullptr;
}

Json focus_json(QWidget& w) {
  QWidget* window = w.window();
  Json out = Json::object();
  out["handle"] = handle_of(w);
  out["id"] = w.objectName().toStdString();
  out["class"] = class_of(w);
  out["window"] = window->windowTitle().toStdString();
  out["window_handle"] = handle_of(*window);
  out["x11"] = window->windowHandle() ? Json(quint64(window->windowHandle()->winId())) : Json(nullptr);
  out["rect"] = box(global_rect(w));
  out["shown"] = box(shown_part(w));
  out["frame"] = box(global_rect(*window));
  const QRect shown = shown_part(w);
  if (!shown.isEmpty()) {
    const QWidget* seen = seen_at(*window, shown.center());
    // A decoration the pointer goes through (a ring, a shade) hides nothing.
    if (seen && !related(*seen, w) && !lets_pointer_through(*seen, w))
      out["covered_by"] = seen->objectName().isEmpty() ? class_of(*seen) : seen->objectName().toStdString();
  }
  if (QAccessibleInterface* own = QAccessible::queryAccessibleInterface(&w)) {
    out["own"] = heard_json(*own);
    QAccessibleInterface* heard = heard_focus(w);
    out["heard"] = heard_json(*heard);
    out["heard_is_child"] = heard != own;
  }
  if (Json row = row_of(w); !row.is_null()) out["row"] = std::move(row);
  out["contexts"] = key_contexts_of(w);
  out["clicks"] = ov_ui::has_click_handler(&w);
  out["ancestors"] = ancestors_of(w);
  return out;
}

Json windows_json() {
  Json out = Json::array();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top->isMinimized()) continue;
    Json window = Json::object();
    window["handle"] = handle_of(*top);
    window["title"] = top->windowTitle().toStdString();
    window["class"] = class_of(*top);
    window["frame"] = box(global_rect(*top));
    window["active"] = top->isActiveWindow();
    window["popup"] = top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip;
    window["modal"] = top->isModal();
    // A window of the program's own views, not one of the toolkit's
    // (its file dialogs).
    window["adopted"] = ov_ui::is_adopted(top);
    Json overlays = Json::array();
    if (ov_ui::is_adopted(top))
      for (QWidget* overlay : ov_ui::OverlayHost::of(top)->overlays())
        if (overlay && overlay->isVisible())
          overlays.push_back(Json{{"handle", handle_of(*overlay)},
                                  {"id", overlay->objectName().toStdString()},
                                  {"class", class_of(*overlay)},
                                  {"rect", box(global_rect(*overlay))}});
    window["overlays"] = std::move(overlays);
    out.push_back(std::move(window));
  }
  return out;
}

// Nested layouts hand a change up one posted event at a time; then what
// is waiting to be painted, so the crops show the stop as laid out now.
void settle_paints() {
  for (int depth = 0; depth < 24; ++depth) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// A crop of the screen round `w` as it is drawn now.
Json grab(const QString& folder, const QString& name, QWidget& w) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect rect = global_rect(w);
  const QRect crop = rect.adjusted(-kCropMargin, -kCropMargin, kCropMargin, kCropMargin) & screen->geometry();
  if (crop.isEmpty()) return nullptr;
  // The ring is drawn as the keys arrive, a paint or two after the focus
  // moved: read until two reads agree.
  QImage shot;
  for (int attempt = 0; attempt < 4; ++attempt) {
    settle_paints();
    QImage again = screen->grabWindow(0, crop.x(), crop.y(), crop.width(), crop.height()).toImage();
    const bool same = again == shot;
    shot = std::move(again);
    if (same) break;
  }
  const QString path = folder + "/" + name + ".png";
  if (!shot.save(path + ".part", "PNG", 80)) return nullptr;
  QFile::remove(path);
  QFile::rename(path + ".part", path);
  return Json{{"file", (name + ".png").toStdString()}, {"crop", box(crop)}, {"rect", box(rect)},
              {"shown", box(shown_part(w))}, {"ratio", screen->devicePixelRatio()}};
}

// A stop by its handle, or by "id:ELEMENT" among the stops Tab goes round
// in the active window (after a restart, where handles are new).
QWidget* place_target(const QString& target) {
  if (!target.startsWith("id:")) return widget_of(target);
  const QString id = target.mid(3);
  // The active window first; a window just closed may leave none active
  // for a moment.
  QList<QWidget*> windows = QApplication::topLevelWidgets();
  std::stable_partition(windows.begin(), windows.end(), [](QWidget* w) { return w->isActiveWindow(); });
  for (QWidget* window : windows) {
    if (!window->isVisible() || !ov_ui::is_adopted(window)) continue;
    for (QWidget* stop : ov_ui::tab_order(window))
      if (stop->objectName() == id && stop->isVisible()) return stop;
  }
  return nullptr;
}

QWidget* focus_now() {
  if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->focusWidget()) return popup->focusWidget();
  return QApplication::focusWidget();
}

// What a widget shows as text of its own.
QString own_text(const QWidget& w) {
  if (auto* deck = dynamic_cast<const ov_ui::deck::DeckText*>(&w)) return deck->props().text;
  if (auto* label = qobject_cast<const QLabel*>(&w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(&w)) return button->text();
  if (auto* line = qobject_cast<const QLineEdit*>(&w)) return line->text();
  return {};
}

// Each named element's state, with the texts of the unnamed ones inside it
// folded into it: what a press may change, keyed by what does not move.
// The key context `w` puts over what it lies on, if any: a sheet, a popover
// or a menu holds the keys while it shows ("OvSheet").
std::string own_context(QWidget& w) {
  const std::vector<std::string> mine = ov_ui::key_contexts(&w);
  if (mine.empty() || !w.parentWidget()) return {};
  const std::vector<std::string> under = ov_ui::key_contexts(w.parentWidget());
  return under.empty() || under.back() != mine.back() ? mine.back() : std::string();
}

void gather_state(const QWidget& w, std::map<std::string, std::string>& elements,
                  std::unordered_map<std::string, int>& seen, const std::set<const QWidget*>& stops,
                  Json& layers, std::string* owner) {
  // A decoration the pointer goes through (a focus ring) shows no state;
  // a text the pointer goes through to its row (an address marked copied)
  // does.
  if (w.testAttribute(Qt::WA_TransparentForMouseEvents) && w.children().isEmpty() && own_text(w).isEmpty()) return;
  std::string* into = owner;
  std::string key;
  if (!w.objectName().isEmpty()) {
    key = w.objectName().toStdString();
    if (const int n = seen[key]++; n > 0) key += "#" + std::to_string(n);
    std::string state;
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&w))) {
      const QAccessible::State st = a->state();
      state = a->text(QAccessible::Name).toStdString() + "\x1f" + a->text(QAccessible::Value).toStdString() + "\x1f" +
              (st.checked ? "c" : "") + (st.selected ? "s" : "") + (st.disabled ? "d" : "") +
              (st.expanded ? "e" : "") + (st.pressed ? "p" : "") + (stops.contains(&w) ? "t" : "");
    }
    // A map's entries stay where they are as others are added.
    into = &(elements[key] = state + "\x1f" + own_text(w).toStdString());
    if (const std::string context = own_context(const_cast<QWidget&>(w)); !context.empty())
      layers.push_back(Json{{"id", key}, {"context", context}});
  } else if (owner) {
    if (const QString text = own_text(w); !text.isEmpty()) *owner += "\x1f" + text.toStdString();
  }
  for (QObject* object : w.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child && !child->isWindow() && child->isVisible())
      gather_state(*child, elements, seen, stops, layers, into);
  }
}

}  // namespace

Json state_probe() {
  for (int depth = 0; depth < 24; ++depth) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  Json out = Json::object();
  QWidget* focus = focus_now();
  out["focus"] = focus ? Json{{"handle", handle_of(*focus)},
                              {"id", focus->objectName().toStdString()},
                              {"window", focus->window()->windowTitle().toStdString()},
                              {"ancestors", ancestors_of(*focus)},
                              {"contexts", key_contexts_of(*focus)}}
                       : Json(nullptr);
  Json windows = windows_json();
  for (Json& window : windows) {
    QWidget* top = widget_of(QString::number(window["handle"].get<int>()));
    // The stops Tab goes round, in its order.
    std::vector<QWidget*> order;
    if (top && ov_ui::is_adopted(top)) order = ov_ui::tab_order(top);
    Json stops = Json::array();
    // The stops' sizes: what a press that lays the window out anew (the
    // controls larger or compact) changes, where no text or state does.
    std::string layout;
    // Each stop's id beside its handle: a stop may be given another id as
    // it shows something else (a pad given a look).
    Json stop_ids = Json::array();
    for (QWidget* stop : order) {
      stops.push_back(handle_of(*stop));
      stop_ids.push_back(stop->objectName().toStdString());
      layout += std::to_string(stop->width()) + "x" + std::to_string(stop->height()) + " ";
    }
    window["stops"] = std::move(stops);
    window["stop_ids"] = std::move(stop_ids);
    window["layout"] = std::move(layout);
    std::map<std::string, std::string> elements;
    std::unordered_map<std::string, int> seen;
    Json layers = Json::array();
    if (top)
      gather_state(*top, elements, seen, std::set<const QWidget*>(order.begin(), order.end()), layers, nullptr);
    window["elements"] = elements;
    window["layers"] = std::move(layers);
  }
  out["windows"] = std::move(windows);
  out["keys"] = keys_taken();
  return out;
}

namespace {
long taken_keys = 0;
}  // namespace

void count_key() { ++taken_keys; }
long keys_taken() { return taken_keys; }

int handle_of(QWidget& w) {
  static std::unordered_map<const QWidget*, int> handles;
  static int next = 1;
  if (auto found = handles.find(&w); found != handles.end()) return found->second;
  const int handle = next++;
  handles[&w] = handle;
  widgets_by_handle()[handle] = &w;
  QObject::connect(&w, &QObject::destroyed, [key = &w, handle] {
    handles.erase(key);
    widgets_by_handle().erase(handle);
  });
  return handle;
}

QAccessibleInterface* heard_focus(QWidget& w) {
  QAccessibleInterface* at = QAccessible::queryAccessibleInterface(&w);
  for (int depth = 0; at && depth < 8; ++depth) {
    QAccessibleInterface* inner = at->focusChild();
    if (!inner || inner == at || !inner->isValid()) break;
    at = inner;
  }
  return at;
}

std::string atspi_role(int role) {
  // As the platform bridge maps the toolkit's roles.
  switch (QAccessible::Role(role)) {
    case QAccessible::NoRole: return "invalid";
    case QAccessible::TitleBar: return "text";
    case QAccessible::MenuBar: return "menu bar";
    case QAccessible::ScrollBar: return "scroll bar";
    case QAccessible::AlertMessage: return "alert";
    case QAccessible::Window: return "frame";
    case QAccessible::Client: return "filler";
    case QAccessible::PopupMenu: return "popup menu";
    case QAccessible::MenuItem: return "menu item";
    case QAccessible::ToolTip: return "tool tip";
    case QAccessible::Application: return "application";
    case QAccessible::Document: return "document frame";
    case QAccessible::Pane: return "panel";
    case QAccessible::Chart: return "chart";
    case QAccessible::Dialog: return "dialog";
    case QAccessible::Border: return "frame";
    case QAccessible::Grouping: return "panel";
    case QAccessible::Separator: return "separator";
    case QAccessible::ToolBar: return "tool bar";
    case QAccessible::StatusBar: return "status bar";
    case QAccessible::Table: return "table";
    case QAccessible::ColumnHeader: return "table column header";
    case QAccessible::RowHeader: return "table row header";
    case QAccessible::Column: return "table cell";
    case QAccessible::Row: return "table row";
    case QAccessible::Cell: return "table cell";
    case QAccessible::Link: return "link";
    case QAccessible::HelpBalloon: return "dialog";
    case QAccessible::Assistant: return "dialog";
    case QAccessible::List: return "list";
    case QAccessible::ListItem: return "list item";
    case QAccessible::Tree: return "tree";
    case QAccessible::TreeItem: return "table cell";
    case QAccessible::PageTab: return "page tab";
    case QAccessible::PropertyPage: return "page tab";
    case QAccessible::Graphic: return "image";
    case QAccessible::StaticText: return "label";
    case QAccessible::EditableText: return "text";
    case QAccessible::PushButton: return "push button";
    case QAccessible::CheckBox: return "check box";
    case QAccessible::RadioButton: return "radio button";
    case QAccessible::ComboBox: return "combo box";
    case QAccessible::ProgressBar: return "progress bar";
    case QAccessible::Dial: return "dial";
    case QAccessible::HotkeyField: return "text";
    case QAccessible::Slider: return "slider";
    case QAccessible::SpinBox: return "spin button";
    case QAccessible::Canvas: return "canvas";
    case QAccessible::Animation: return "animation";
    case QAccessible::Equation: return "text";
    case QAccessible::ButtonDropDown: return "push button";
    case QAccessible::ButtonMenu: return "push button";
    case QAccessible::ButtonDropGrid: return "push button";
    case QAccessible::Whitespace: return "filler";
    case QAccessible::PageTabList: return "page tab list";
    case QAccessible::Splitter: return "split pane";
    case QAccessible::LayeredPane: return "layered pane";
    case QAccessible::WebDocument: return "document web";
    case QAccessible::Paragraph: return "paragraph";
    case QAccessible::Section: return "section";
    case QAccessible::ColorChooser: return "color chooser";
    case QAccessible::Footer: return "footer";
    case QAccessible::Form: return "form";
    case QAccessible::Heading: return "heading";
    case QAccessible::Note: return "comment";
    case QAccessible::ComplementaryContent: return "section";
    case QAccessible::Terminal: return "terminal";
    case QAccessible::Desktop: return "desktop frame";
    case QAccessible::Notification: return "notification";
    default: return "unknown";
  }
}

Json focus_probe(const QString& folder, const QStringList& request) {
  for (const QString& line : request) {
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.size() == 2 && words[0] == "place")
      if (QWidget* w = place_target(words[1]); w && w->isVisible()) {
        w->window()->activateWindow();
        w->setFocus(Qt::TabFocusReason);
        ov_ui::reveal(w);
        ov_ui::show_focus(w->window());
      }
  }
  settle_paints();
  Json out = Json::object();
  QWidget* focus = focus_now();
  out["focus"] = focus ? focus_json(*focus) : Json(nullptr);
  QWidget* active = QApplication::activeWindow();
  out["active"] = active ? Json(handle_of(*active)) : Json(nullptr);
  out["focus_visible"] = focus && ov_ui::focus_visible(focus);
  out["windows"] = windows_json();
  Json grabs = Json::object();
  for (const QString& line : request) {
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    const bool bare = words.size() == 4 && words[3] == "bare";
    if ((words.size() != 3 && !bare) || words[0] != "grab") continue;
    QWidget* w = words[2] == "focus" ? focus : widget_of(words[2]);
    if (!w || !w->isVisible()) continue;
    // Bare: with no ring anywhere, the keys left where they are but the
    // window's last input taken for the pointer's.
    QWidget* ringed = bare && ov_ui::focus_visible(focus) ? focus->window() : nullptr;
    if (ringed) ov_ui::hide_focus(ringed);
    grabs[words[1].toStdString()] = grab(folder, words[1], *w);
    if (ringed) ov_ui::show_focus(ringed);
  }
  out["grabs"] = std::move(grabs);
  out["keys"] = keys_taken();
  return out;
}

}  // namespace ui_audit

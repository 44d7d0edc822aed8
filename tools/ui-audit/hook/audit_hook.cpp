// Test builds only: with ORVELUNE_QA_AUDIT_DIR naming a folder, each SIGUSR2
// writes there what the interface audit reads, taken at one moment: the
// screen as the X server shows it (screen.png) and every shown widget's box,
// text, colour and type size (widgets.json, written last). The walk sees what
// the accessibility tree cannot: the colour a text is drawn in and whether it
// fits its box. With a file named "probe" in the folder, the signal writes
// the widgets alone as probe.json: what the audit aims at and waits for,
// without the screen's grab and encoding, which cost it most; the windows
// alone when the file says "windows". When its first line says "focus", the
// signal writes focus.json instead, what the focus crawl reads after each
// key, state.json for "state", what it compares round a press, and
// keys.json for "keys", how many keys the program has taken (focus_probe.h).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/drawn_finish.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/hint/hint_label.h"
#include "ov_ui/hint/hint_panel.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/popover/overlay.h"
#include "ov_ui/painted_text.h"
#include "focus_probe.h"
#include "heard.h"
#include "seen.h"
#include "settle.h"

namespace {

using Json = nlohmann::ordered_json;
using ui_audit::class_of;
using ui_audit::global_rect;
using ui_audit::lets_pointer_through;
using ui_audit::paints;
using ui_audit::plain;
using ui_audit::related;
using ui_audit::seen_at;

int signal_pipe[2] = {-1, -1};

void on_signal(int) {
  const char byte = 1;
  (void)!::write(signal_pipe[1], &byte, 1);
}

Json box(const QRect& r) { return Json::array({r.x(), r.y(), r.width(), r.height()}); }

// What views told of the text they paint themselves, by widget, as of each
// one's last paint.
std::unordered_map<const QWidget*, std::vector<ov_ui::PaintedText>> painted;

void heard(const QWidget& widget, std::vector<ov_ui::PaintedText> texts) {
  auto [at, fresh] = painted.try_emplace(&widget);
  if (fresh) QObject::connect(&widget, &QObject::destroyed, [key = &widget] { painted.erase(key); });
  at->second = std::move(texts);
}




std::string hex(const QColor& c) { return c.name(QColor::HexRgb).toStdString(); }

const char* finish_name(ov_ui::deck::Finish finish) { return ov_ui::deck::is_dark(finish) ? "black" : "silver"; }

const QString kEllipsis = QString::fromUtf8("\xE2\x80\xA6");

// Disabled as a person is told: a widget switched off, or a control whose
// accessible state says unavailable (painted keys dim themselves that way).
bool available(const QWidget& w) {
  for (const QWidget* at = &w; at && !at->isWindow(); at = at->parentWidget()) {
    if (!at->isEnabled()) return false;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(at));
    if (a && a->state().disabled) return false;
  }
  return true;
}

bool control(const QWidget& w) {
  return qobject_cast<const QAbstractButton*>(&w) || (w.focusPolicy() & Qt::TabFocus) != 0;
}

// A label belongs to the controls of the nearest container that holds any;
// when every one of them is unavailable, so is the label (an inactive
// parameter's caption, dimmed with its knob).
enum class Group { NoControls, Available, Unavailable };

Group group_of(const QWidget& at, std::unordered_map<const QWidget*, Group>& known) {
  if (auto found = known.find(&at); found != known.end()) return found->second;
  Group group = Group::NoControls;
  for (const QWidget* inner : at.findChildren<QWidget*>()) {
    if (!inner->isVisible() || !control(*inner) || qobject_cast<const QAbstractScrollArea*>(inner)) continue;
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(inner->parentWidget()); area && area->viewport() == inner)
      continue;
    if (available(*inner)) {
      group = Group::Available;
      break;
    }
    group = Group::Unavailable;
  }
  return known[&at] = group;
}

bool in_inactive_group(const QWidget& w, std::unordered_map<const QWidget*, Group>& known) {
  for (const QWidget* at = w.parentWidget(); at && !at->isWindow(); at = at->parentWidget())
    if (const Group group = group_of(*at, known); group != Group::NoControls) return group == Group::Unavailable;
  return false;
}

bool interactive(const QWidget& w) {
  if (!w.isEnabled() || w.isWindow()) return false;
  if (qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QComboBox*>(&w) ||
      qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QScrollBar*>(&w))
    return true;
  // A scroll area's viewport takes focus for the area; the content is what
  // a person aims at.
  if (auto* area = qobject_cast<const QAbstractScrollArea*>(w.parentWidget()); area && area->viewport() == &w)
    return false;
  if (qobject_cast<const QAbstractScrollArea*>(&w)) return false;
  return (w.focusPolicy() & Qt::TabFocus) != 0;
}

// The text a widget draws itself, with what is known of how it draws it.
struct Text {
  QString text;
  QColor color;  // invalid: not known, the audit reads it from the pixels
  double px = 0;
  bool bold = false;
  bool wider = false;  // wider than its box and not ending in an ellipsis
  bool inactive = false;
};

std::optional<Text> text_of(const QWidget& w) {
  const auto font_px = [](const QFont& f) { return double(QFontInfo(f).pixelSize()); };
  if (auto* deck = dynamic_cast<const ov_ui::deck::DeckText*>(&w)) {
    const auto& p = deck->props();
    if (p.text.trimmed().isEmpty()) return std::nullopt;
    // A display legend is lit at full strength; dimmer, it is the unlit
    // state of an indicator: inactive, like a disabled control.
    if (dynamic_cast<const ov_ui::deck::lights::VfdText*>(&w) && p.color.alphaF() < 0.99)
      return Text{p.text, p.color, double(p.font.size), p.font.weight >= 600, false, true};
    const bool wider = deck->natural_width() * p.min_scale > float(w.width()) + 0.5f;
    return Text{p.text, p.color, double(p.font.size) * double(deck->scale()), p.font.weight >= 600,
                wider && !p.text.endsWith(kEllipsis)};
  }
  if (auto* hint = dynamic_cast<const ov_ui::hint::HintLabel*>(&w)) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&w));
    const QString shown = a ? a->text(QAccessible::Name) : QString();
    if (shown.trimmed().isEmpty()) return std::nullopt;
    // It ends a line too long for it with an ellipsis itself: read what it
    // draws.
    (void)hint;
    const QString drawn = QFontMetricsF(w.font()).elidedText(shown, Qt::ElideRight, w.width());
    return Text{drawn, QColor(), font_px(w.font()), false, false};
  }
  if (auto* label = qobject_cast<const QLabel*>(&w)) {
    const QString shown = label->text();
    if (shown.trimmed().isEmpty() || Qt::mightBeRichText(shown)) return std::nullopt;
    const QFontMetricsF metrics(label->font());
    const QRect room = label->contentsRect();
    bool wider = false;
    if (label->wordWrap())
      wider = label->heightForWidth(label->width()) > label->height() + 1;
    else
      for (const QString& line : shown.split('\n')) wider = wider || metrics.horizontalAdvance(line) > room.width() + 1;
    return Text{shown, label->palette().color(label->foregroundRole()), font_px(label->font()),
                label->font().weight() >= QFont::DemiBold, wider && !shown.endsWith(kEllipsis)};
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(&w); button && !button->text().isEmpty()) {
    return Text{button->text(), button->palette().color(QPalette::ButtonText), font_px(button->font()),
                button->font().weight() >= QFont::DemiBold, button->sizeHint().width() > button->width() + 1};
  }
  if (auto* line = qobject_cast<const QLineEdit*>(&w)) {
    const QString shown = line->text().isEmpty() ? line->placeholderText() : line->text();
    if (shown.isEmpty()) return std::nullopt;
    const QPalette::ColorRole role = line->text().isEmpty() ? QPalette::PlaceholderText : QPalette::Text;
    return Text{shown, line->palette().color(role), font_px(line->font()), line->font().weight() >= QFont::DemiBold,
                false};
  }
  if (auto* combo = qobject_cast<const QComboBox*>(&w); combo && !combo->currentText().isEmpty())
    return Text{combo->currentText(), combo->palette().color(QPalette::ButtonText), font_px(combo->font()),
                combo->font().weight() >= QFont::DemiBold, false};
  return std::nullopt;
}

bool plain_container(const QWidget& w) {
  return plain(w) || qobject_cast<const QLabel*>(&w) ||
         qobject_cast<const QAbstractScrollArea*>(&w) || dynamic_cast<const ov_ui::deck::DeckText*>(&w) ||
         qobject_cast<const QTextEdit*>(&w) || qobject_cast<const QPlainTextEdit*>(&w);
}


bool in_overlay(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->objectName() == "ov-overlay-host") return true;
  return false;
}

// Whether the input that came last was a key or the pointer's button: a
// menu row lit before any key is lit under the pointer or by mistake.
const char* last_input = "";

bool modifier(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      return true;
    default:
      return false;
  }
}

class InputWatch final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        last_input = "key";
        // A key reaches its window once from the X server, then each widget
        // it is handed on to; a shortcut's never reaches it at all.
        if (watched->isWindowType() && event->spontaneous() && !modifier(static_cast<QKeyEvent*>(event)->key()))
          ui_audit::count_key();
        break;
      case QEvent::Shortcut:
        ui_audit::count_key();
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Wheel:
        last_input = "pointer";
        break;
      default:
        break;
    }
    return false;
  }
};

// A help tip shows when the pointer rests on the widget: the deck's card,
// the theme's help tip, a hint label's card or the toolkit's own tooltip.
// A control that tells assistive technology of its help is owed one too.
std::string tip_of(const QWidget& w) {
  if (w.property("ov_tooltip").isValid()) return "card";
  if (dynamic_cast<const ov_ui::hint::HintLabel*>(&w)) return "hint";
  for (const QObject* child : w.children())
    if (!child->isWidgetType() && class_of(*child).ends_with("HelpTooltip")) return "help";
  if (!w.toolTip().isEmpty()) return "stock";
  // A knob's description tells its state ("Changed from look"), not its
  // help, which its label's card gives.
  if (dynamic_cast<const ov_ui::deck::Knob*>(&w)) return {};
  if (w.isEnabled() && interactive(w))
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&w));
        a && !a->text(QAccessible::Description).trimmed().isEmpty())
      return "described";
  return {};
}

// A window that shows a help tip, and whether it is the toolkit's stock one
// rather than the deck's card.
bool tip_window(const QWidget& top) {
  return top.objectName() == "ov-tooltip" || top.objectName() == "help-tip" ||
         dynamic_cast<const ov_ui::hint::HintCard*>(&top) || top.inherits("QTipLabel");
}

// The menus open now: their panels and the row each one lights.
struct OpenMenus {
  std::unordered_map<const QWidget*, const QWidget*> lit;  // panel: its lit row
  std::unordered_map<const QWidget*, std::string> kind;    // panel: "menu" or "popover"
};

OpenMenus open_menus() {
  OpenMenus out;
  for (QWidget* w : QApplication::allWidgets()) {
    auto* overlay = dynamic_cast<ov_ui::popover::OverlayElement*>(w);
    if (!overlay) continue;
    const QWidget* panel = &overlay->panel();
    if (auto* menu = dynamic_cast<ov_ui::menu::ContextMenu*>(w)) {
      out.kind[panel] = "menu";
      const auto& lit = menu->menu_state().highlighted;
      if (lit && *lit < menu->rows().size()) out.lit[panel] = menu->rows()[*lit];
    } else {
      out.kind[panel] = "popover";
    }
  }
  return out;
}

// Room a text has in its row: from its left edge to the next widget beside
// it, or to the inner edge of the container that holds the row; a row box
// no wider than its content is no bound while nothing stands beside it.
int room_in_row(const QWidget& w) {
  const QRect mine = global_rect(w);
  int right = mine.right() + 1;
  const QWidget* at = &w;
  for (int level = 0; level < 4; ++level) {
    const QWidget* parent = at->parentWidget();
    if (!parent || at->isWindow()) break;
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); area && area->viewport() == parent)
      break;
    QMargins margins = parent->contentsMargins();
    if (parent->layout()) margins += parent->layout()->contentsMargins();
    int bound = global_rect(*parent).right() + 1 - margins.right();
    const int after = global_rect(*at).right();
    bool beside = false;
    for (const QObject* object : parent->children()) {
      auto* other = qobject_cast<const QWidget*>(object);
      if (!other || other == at || other->isWindow() || !other->isVisible()) continue;
      const QRect theirs = global_rect(*other);
      if (theirs.left() > after && theirs.top() < mine.bottom() && theirs.bottom() > mine.top()) {
        bound = std::min(bound, theirs.left());
        beside = true;
      }
    }
    right = std::max(right, bound);
    if (beside) break;
    at = parent;
  }
  return right - mine.left();
}

// A text shown shortened with an ellipsis, its whole form when the widget
// tells it (its accessible name) and how wide that would be drawn.
struct Whole {
  QString text;
  double width = 0;
};

std::optional<Whole> whole_of(const QWidget& w, const QString& shown) {
  if (!shown.endsWith(kEllipsis)) return std::nullopt;
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&w));
  const QString name = a ? a->text(QAccessible::Name) : QString();
  const QString kept = shown.left(shown.size() - 1).trimmed();
  // A name that ends in an ellipsis itself ("More…") is shown whole.
  if (name.isEmpty() || name.compare(shown, Qt::CaseInsensitive) == 0 || name.size() <= kept.size() ||
      !name.startsWith(kept, Qt::CaseInsensitive))
    return std::nullopt;
  // Drawn in the case of what is shown.
  const QString whole = shown.left(kept.size()) == name.left(kept.size()) || kept != kept.toUpper()
                            ? name
                            : name.toUpper();
  if (auto* deck = dynamic_cast<const ov_ui::deck::DeckText*>(&w))
    return Whole{whole, ov_ui::deck::deck_text_width(whole, deck->props().font, deck->props().tracking)};
  return Whole{whole, QFontMetricsF(w.font()).horizontalAdvance(whole)};
}

struct Walk {
  Json elements = Json::array();
  const QWidget* window = nullptr;
  const OpenMenus* menus = nullptr;
  std::unordered_map<const QWidget*, Group> groups;

  // Each text the widget at `index` paints, as an element inside it; where
  // it lies in a scroll area or under another view is its widget's.
  void add_painted(const QWidget& w, const std::vector<ov_ui::PaintedText>& texts, const QRect& visible, int index) {
    const Json& owner = elements[index];
    const QPoint origin = w.mapToGlobal(QPoint(0, 0));
    for (const ov_ui::PaintedText& text : texts) {
      if (text.text.trimmed().isEmpty()) continue;
      // Its whole box: a text that runs past its widget is cut there.
      const QRect rect = text.box.toAlignedRect().translated(origin);
      Json e = Json::object();
      e["parent"] = index;
      e["id"] = owner["id"];
      e["class"] = "painted text";
      e["rect"] = box(rect);
      e["visible"] = box(rect & visible);
      e["enabled"] = owner["enabled"].get<bool>() && !in_inactive_group(w, groups);
      e["interactive"] = false;
      for (const char* field : {"scroll", "scroll_x", "scroll_shown", "under_overlay", "covered_by"})
        if (owner.contains(field)) e[field] = owner[field];
      e["text"] = text.text.toStdString();
      if (text.color.alphaF() > 0.99) e["color"] = hex(text.color);
      e["px"] = text.px;
      e["bold"] = text.bold;
      e["wider"] = text.wider;
      elements.push_back(std::move(e));
    }
  }

  // The rows an item view draws (a list's entries and headings), which are
  // no widgets: each shown one with its text, read from the pixels.
  static void item_rows(const QAbstractItemView& view, Json& e) {
    const QAbstractItemModel* model = view.model();
    if (!model) return;
    const QRect port = view.viewport()->rect();
    const QPoint origin = view.viewport()->mapToGlobal(QPoint(0, 0));
    const double px = QFontInfo(view.font()).pixelSize();
    Json rows = Json::array();
    const auto walk = [&](auto&& self, const QModelIndex& parent) -> void {
      for (int r = 0; r < model->rowCount(parent) && rows.size() < 400; ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        const QRect at = view.visualRect(index);
        if (at.isValid() && at.intersects(port)) {
          const QString text = index.data(Qt::DisplayRole).toString();
          if (!text.trimmed().isEmpty())
            rows.push_back(Json{{"text", text.toStdString()},
                                {"rect", box((at & port).translated(origin))},
                                {"enabled", (index.flags() & Qt::ItemIsEnabled) != 0},
                                {"px", px}});
        }
        if (model->hasChildren(index)) self(self, index);
      }
    };
    walk(walk, view.rootIndex());
    if (!rows.empty()) e["rows"] = std::move(rows);
  }

  // `clip`: the part of the window the ancestors leave visible; `scroll`:
  // the nearest enclosing scroll area, whose viewport may hide content on
  // purpose; `in_view`: what every enclosing scroll area's viewport shows.
  void visit(const QWidget& w, const QRect& clip, const QAbstractScrollArea* scroll, const QRect& in_view,
             int parent) {
    const QRect rect = global_rect(w);
    const QRect visible = rect & clip;
    Json e = Json::object();
    e["parent"] = parent;
    e["id"] = w.objectName().toStdString();
    e["class"] = class_of(w);
    e["rect"] = box(rect);
    e["visible"] = box(visible);
    e["enabled"] = available(w);
    e["interactive"] = interactive(w);
    if (scroll) {
      e["scroll"] = box(global_rect(*scroll->viewport()));
      e["scroll_x"] = scroll->horizontalScrollBar()->isVisible();
      e["scroll_shown"] = box(in_view);
    }
    if (auto text = text_of(w)) {
      e["text"] = text->text.toStdString();
      // Translucent ink blends with what lies under it: read it from the pixels.
      if (text->color.isValid() && text->color.alphaF() > 0.99) e["color"] = hex(text->color);
      if (text->inactive || in_inactive_group(w, groups)) e["enabled"] = false;
      e["px"] = text->px;
      e["bold"] = text->bold;
      e["wider"] = text->wider;
      if (dynamic_cast<const ov_ui::deck::DeckText*>(&w) && !ui_audit::heard(w, text->text)) e["unheard"] = true;
      if (auto whole = whole_of(w, text->text)) {
        e["whole"] = whole->text.toStdString();
        e["whole_width"] = whole->width;
        e["room"] = room_in_row(w);
      }
    } else if (!plain_container(w)) {
      // Painted controls: their accessible name stands for what they draw,
      // and rows they draw themselves are their accessible children.
      if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&w))) {
        const QString name = a->text(QAccessible::Name);
        const double px = QFontInfo(w.font()).pixelSize();
        // A view that tells what it paints is read by that instead.
        if (!name.trimmed().isEmpty() && !w.findChild<QWidget*>() && !painted.contains(&w)) {
          e["text"] = name.toStdString();
          e["px"] = px;
          e["estimated"] = true;
          // A slider or a bar draws where its value stands, never its name.
          const QAccessible::Role role = a->role();
          if (role == QAccessible::Slider || role == QAccessible::ScrollBar || role == QAccessible::ProgressBar ||
              role == QAccessible::Dial)
            e["draws_position"] = true;
        }
        Json rows = Json::array();
        for (int i = 0; i < a->childCount(); ++i) {
          QAccessibleInterface* child = a->child(i);
          if (!child || !child->isValid() || child->state().invisible) continue;
          // Child widgets are walked themselves; menu items and painted rows are not.
          if (child->object() && child->object() != &w && child->object()->isWidgetType()) continue;
          const QString row = child->text(QAccessible::Name);
          if (row.trimmed().isEmpty()) continue;
          rows.push_back(Json{{"text", row.toStdString()},
                              {"rect", box(child->rect())},
                              {"enabled", !child->state().disabled},
                              {"px", px}});
        }
        if (!rows.empty()) e["rows"] = std::move(rows);
      }
    }
    if ((e.contains("text") || e.contains("rows") || e["interactive"] == true || painted.contains(&w)) &&
        !visible.isEmpty()) {
      const QWidget* seen = seen_at(*window, visible.center());
      // A view spread over much of the window is a modal layer, a sheet or
      // a scrim: what it covers is out of play, not hidden by mistake.
      const auto layer = [&](const QWidget* v) {
        for (; v && v != window; v = v->parentWidget())
          if (!related(*v, w) && v->width() * v->height() * 5 >= window->width() * window->height() * 2) return true;
        return false;
      };
      if ((in_overlay(seen) && !in_overlay(&w)) || (seen && !related(*seen, w) && layer(seen)))
        e["under_overlay"] = true;
      else if (seen && !related(*seen, w)) {
        e["covered_by"] = (seen->objectName().isEmpty() ? QString(seen->metaObject()->className()) : seen->objectName())
                              .toStdString();
        // A view drawn over it that leaves the pointer to it (a list's edge
        // shades, its scroll indicator): it is hovered and clicked all the
        // same.
        if (lets_pointer_through(*seen, w)) e["pointer_through"] = true;
      }
    }
    if (const std::string tip = tip_of(w); !tip.empty()) e["tip"] = tip;
    // A toggle key's lamp, as a screen reader hears it: scenes expect it lit
    // or dark.
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&w))) {
      if (a->state().checkable) e["on"] = bool(a->state().checked);
      e["role"] = ui_audit::atspi_role(int(a->role()));
      // What a change of the model shows a screen reader, for the crawl's
      // presses.
      if (const QString value = a->text(QAccessible::Value); !value.isEmpty()) e["value"] = value.toStdString();
    }
    if (w.hasFocus()) e["focused"] = true;
    if (auto* face = dynamic_cast<const ov_ui::deck::DrawnFinish*>(&w))
      e["drawn_finish"] = finish_name(face->drawn_finish());
    if (menus) {
      if (auto kind = menus->kind.find(&w); kind != menus->kind.end()) {
        e["surface"] = kind->second;
        if (auto* panel = dynamic_cast<const ov_ui::popover::OverlayPanel*>(&w); panel && panel->surface().text.isValid())
          e["ink"] = hex(panel->surface().text);
        if (const QVariant top = w.property(ov_ui::popover::kPanelTopProperty); top.isValid())
          e["top"] = top.toInt();
      }
      for (const auto& [panel, row] : menus->lit)
        if (row == &w) e["highlighted"] = true;
    }
    if (auto* menu = qobject_cast<const QMenu*>(&w); menu && menu->activeAction() && e.contains("rows"))
      for (auto& row : e["rows"])
        if (row["text"].get<std::string>().starts_with(menu->activeAction()->text().remove('&').toStdString()))
          row["highlighted"] = true;
    if (auto* view = qobject_cast<const QAbstractItemView*>(&w)) item_rows(*view, e);
    // How far a scroll area's content runs past its viewport, in pixels
    // (an item view counts in items, so it is left out).
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(&w);
        area && !qobject_cast<const QAbstractItemView*>(&w) && area->verticalScrollBar()->isVisible())
      e["scrolls_by"] = area->verticalScrollBar()->maximum();
    const int index = int(elements.size());
    elements.push_back(std::move(e));
    if (auto found = painted.find(&w); found != painted.end()) add_painted(w, found->second, visible, index);
    Json children = Json::array();
    const auto* area = qobject_cast<const QAbstractScrollArea*>(&w);
    for (QObject* object : w.children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (!child || child->isWindow() || !child->isVisible()) continue;
      const bool viewport = area && child == area->viewport();
      const QAbstractScrollArea* inner = viewport ? area : scroll;
      const QRect shown = viewport ? (scroll ? in_view & global_rect(*child) : global_rect(*child)) : in_view;
      visit(*child, visible, inner, shown, index);
    }
  }
};

// `walk_widgets`: with each window's widgets; without, the windows alone.
Json windows(bool walk_widgets = true) {
  Json out = Json::array();
  // Qt lists top-levels in no particular order; the stacking the X server
  // keeps is what the screen shows, and the audit reads it from there.
  // Bottom to top as the screen stacks them: normal windows, the active one
  // last among them, then popups; the audit reads each window's pixels
  // only where no later window lies over them.
  QList<QWidget*> tops = QApplication::topLevelWidgets();
  const auto rank = [](const QWidget* w) {
    if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return 2;
    return w->isActiveWindow() ? 1 : 0;
  };
  std::stable_sort(tops.begin(), tops.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
  const OpenMenus menus = walk_widgets ? open_menus() : OpenMenus{};
  for (QWidget* top : tops) {
    if (!top->isVisible() || top->isMinimized()) continue;
    Walk walk;
    walk.window = top;
    walk.menus = &menus;
    const QRect frame = global_rect(*top);
    if (walk_widgets) walk.visit(*top, frame, nullptr, QRect(), -1);
    Json window = Json::object();
    window["title"] = top->windowTitle().toStdString();
    window["id"] = top->objectName().toStdString();
    window["class"] = class_of(*top);
    window["frame"] = box(frame);
    window["outer"] = box(top->frameGeometry());
    window["active"] = top->isActiveWindow();
    window["popup"] = top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip || tip_window(*top);
    if (tip_window(*top)) {
      window["tip_card"] = true;
      if (top->inherits("QTipLabel")) window["stock_tip"] = true;
    }
    // A window the person must answer before going on.
    window["modal"] = top->isModal() || (qobject_cast<const QDialog*>(top) && top->windowModality() != Qt::NonModal);
    window["x11"] = top->windowHandle() ? Json(quint64(top->windowHandle()->winId())) : Json(nullptr);
    window["elements"] = std::move(walk.elements);
    out.push_back(std::move(window));
  }
  return out;
}

bool write_file(const QString& path, const QByteArray& bytes) {
  QFile file(path + ".part");
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  file.close();
  QFile::remove(path);
  return QFile::rename(path + ".part", path);
}

Json dump_of(const QScreen& screen, bool walk_widgets = true) {
  Json dump = Json::object();
  dump["screen"] = box(screen.geometry());
  dump["ratio"] = screen.devicePixelRatio();
  dump["finish"] = finish_name(ov_ui::deck::Theme::current());
  dump["windows"] = windows(walk_widgets);
  const QPoint pointer = QCursor::pos();
  dump["pointer"] = Json::array({pointer.x(), pointer.y()});
  dump["last_input"] = last_input;
  return dump;
}

// `windows_only`: what the audit waits for (the main window, a tip) is
// told by the windows shown.
void write_probe(const QString& folder, bool windows_only) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Painted views tell their texts as they paint: what is aimed at by its
  // text is found as a capture would find it.
  if (!windows_only) ui_audit::settle_before_capture();
  write_file(folder + "/probe.json", QByteArray::fromStdString(dump_of(*screen, !windows_only).dump(1)));
}

void write_audit(const QString& folder) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  ui_audit::settle_before_capture();
  const QPixmap shot = screen->grabWindow(0);
  // zlib's fastest level: a third of the default's time for a file a fifth
  // larger, the same pixels.
  if (!shot.save(folder + "/screen.png.part", "PNG", 80)) return;
  QFile::remove(folder + "/screen.png");
  QFile::rename(folder + "/screen.png.part", folder + "/screen.png");
  write_file(folder + "/widgets.json", QByteArray::fromStdString(dump_of(*screen).dump(1)));
}

void install() {
  const char* folder = std::getenv("ORVELUNE_QA_AUDIT_DIR");
  if (folder == nullptr || *folder == '\0' || signal_pipe[0] >= 0) return;
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  ov_ui::painted_text_listener = heard;
  QCoreApplication::instance()->installEventFilter(new InputWatch(QCoreApplication::instance()));
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [path = QString::fromLocal8Bit(folder)] {
    char bytes[64];
    while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
    // The windowless export has no screen to read.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QDir().mkpath(path);
    if (QFile probe(path + "/probe"); probe.open(QIODevice::ReadOnly)) {
      const QStringList lines = QString::fromUtf8(probe.readAll()).split('\n', Qt::SkipEmptyParts);
      probe.remove();
      const QString kind = lines.isEmpty() ? QString() : lines.first().trimmed();
      if (kind == "focus")
        write_file(path + "/focus.json",
                   QByteArray::fromStdString(ui_audit::focus_probe(path, lines.mid(1)).dump(1)));
      else if (kind == "keys")
        write_file(path + "/keys.json", QByteArray::fromStdString(Json{{"keys", ui_audit::keys_taken()}}.dump()));
      else if (kind == "state")
        write_file(path + "/state.json", QByteArray::fromStdString(ui_audit::state_probe().dump()));
      else
        write_probe(path, kind == "windows");
    } else {
      write_audit(path);
    }
  });
  struct sigaction action {};
  action.sa_handler = on_signal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR2, &action, nullptr);
  // Until now SIGUSR2 would end the program: the driver waits for this.
  QDir().mkpath(QString::fromLocal8Bit(folder));
  write_file(QString::fromLocal8Bit(folder) + "/ready", QByteArray("1"));
}

}  // namespace

// Runs as the application object is made, so the program's own start-up
// needs no knowledge of the audit.
Q_COREAPP_STARTUP_FUNCTION(install)

#include "ov_ui/menu/context_menu.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/keys/qt_keys.h"
#include "ov_ui/menu/actions.h"
#include "ov_ui/popover/placement.h"
#include "ov_ui/tasks.h"

namespace ov_ui::menu {
namespace {

using deck::paint::hsla;

constexpr const char* kMenuContext = "OvContextMenu";

bool dark() { return deck::is_dark(deck::Theme::current()); }

struct RowInk {
  QColor enabled, destructive, disabled, secondary;
};
RowInk row_ink() {
  if (dark())
    return {hsla(0.13333, 0.10204, 0.8775), hsla(0.0079365, 1.0, 0.58), hsla(0.16667, 0.012346, 0.595, 0.55),
            hsla(0.125, 0.029412, 0.66)};
  // Secondary a shade darker than the dark finish's mirror: at 26 % it fell
  // under 4.5:1 where the panel's gradient is darkest, low in a long menu;
  // the destructive red likewise, which at 46 % read 2.6:1 there.
  return {hsla(0.083333, 0.04, 0.125), hsla(0.0049020, 0.73913, 0.29), hsla(0.1, 0.050505, 0.2475, 0.55),
          hsla(0.083333, 0.038462, 0.22)};
}

QFont row_font(float size) { return deck::DeckFont{size, 400, 100, false}.font(); }
double line_height(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

// Item rows: 3 px above and below, 10 px at the sides; a check column of 10
// px 4 px before the label, the detail 16 px after it at the far end.
constexpr double kItemPadY = 3, kItemPadX = 10, kCheckCell = 10, kCheckGap = 4, kDetailGap = 16;
constexpr double kHeaderPadTop = 4;
constexpr int kSeparatorMargin = 4;

// A single character that types something: not white space, not a control.
bool typed_character(const QString& text) {
  if (text.isEmpty()) return false;
  const auto code_points = text.toUcs4();
  if (code_points.size() != 1) return false;
  const char32_t c = code_points.front();
  return !QChar::isSpace(c) && QChar::category(c) != QChar::Other_Control;
}

}  // namespace

// The rows, scrolling when the menu would be taller than its window. Outside
// the anonymous namespace, as the panel, which has linkage, holds one.
class RowsArea final : public QScrollArea {
 public:
  explicit RowsArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    auto* content = new QWidget;
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    setWidget(content);
    // The panel's surface shows through.
    for (QWidget* layer : {static_cast<QWidget*>(this), viewport(), content}) layer->setAutoFillBackground(false);
  }

  QSize sizeHint() const override {
    QSize size = widget()->sizeHint();
    // The panel's own padding and the room's margins above and below.
    const int room = std::max(0, int(popover::overlay_room(this).height) - 8 - int(2 * popover::kWindowMargin));
    if (size.height() > room) {
      size.setHeight(room);
      size.rwidth() += verticalScrollBar()->sizeHint().width();
    }
    return size;
  }

  QVBoxLayout* rows = nullptr;
};

// One row: an item, a header or a separator, drawn from the menu's rows.
class ContextMenu::Row final : public QWidget {
 public:
  Row(ContextMenu& menu, RowIndex index, QWidget* parent) : QWidget(parent), menu_(menu), index_(index) {
    setMouseTracking(true);
    // A long menu scrolls its rows rather than squeezing them.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (std::holds_alternative<Separator>(row())) {
      auto* groove = new deck::surfaces::Groove(this);
      auto* layout = new QVBoxLayout(this);
      layout->setContentsMargins(kSeparatorMargin, kSeparatorMargin, kSeparatorMargin, kSeparatorMargin);
      layout->addWidget(groove);
    }
  }

  const MenuItem& row() const { return (*menu_.props_.items)[index_]; }
  bool highlighted() const { return menu_.menu_.highlighted == index_; }

  QSize sizeHint() const override {
    if (std::holds_alternative<Separator>(row())) return {0, 2 + 2 * kSeparatorMargin};
    if (const auto* header = std::get_if<Header>(&row())) {
      const QFont font = row_font(10);
      const double width = QFontMetricsF(font).horizontalAdvance(header->text) + 2 * kItemPadX;
      return {int(std::ceil(width)), int(kHeaderPadTop + line_height(font))};
    }
    const auto& item = std::get<Item>(row());
    const QFontMetricsF metrics(row_font(12));
    double width = 2 * kItemPadX + metrics.horizontalAdvance(item.label);
    if (menu_.check_column_) width += kCheckCell + kCheckGap;
    if (item.detail) width += kDetailGap + metrics.horizontalAdvance(*item.detail);
    return {int(std::ceil(width)), int(2 * kItemPadY + line_height(row_font(12)))};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (std::holds_alternative<Separator>(row())) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto ink = row_ink();
    if (const auto* header = std::get_if<Header>(&row())) {
      painter.setFont(row_font(10));
      painter.setPen(ink.secondary);
      painter.drawText(QRectF(kItemPadX, kHeaderPadTop, width() - 2 * kItemPadX, height() - kHeaderPadTop),
                       Qt::AlignLeft | Qt::AlignVCenter, header->text);
      return;
    }
    const auto& item = std::get<Item>(row());
    if (highlighted()) {
      QPainterPath path;
      deck::paint::rounded_rect(path, rect(), 2);
      painter.fillPath(path, QColor::fromRgbF(0, 0, 0, dark() ? 0.55f : 0.18f));
    }
    const QColor text = !item.enabled ? ink.disabled : item.destructive ? ink.destructive : ink.enabled;
    const QRectF line(kItemPadX, kItemPadY, width() - 2 * kItemPadX, height() - 2 * kItemPadY);
    double x = line.left();
    if (menu_.check_column_) {
      if (item.checked.value_or(false)) {
        const double size = 8.5;
        const QRectF glyph(x + (kCheckCell - size) / 2, line.center().y() - size / 2, size, size);
        deck::glyph::paint_glyph(painter, glyph, deck::glyph::GlyphKind::Check, 800, text);
      }
      x += kCheckCell + kCheckGap;
    }
    painter.setFont(row_font(12));
    painter.setPen(text);
    painter.drawText(QRectF(x, line.top(), line.right() - x, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     item.label);
    if (item.detail) {
      painter.setPen(ink.secondary);
      painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, *item.detail);
    }
  }

  // Only a pointer that moves highlights: a menu that opens under a resting
  // pointer gets an enter event for the row there too.
  void mouseMoveEvent(QMouseEvent* event) override {
    hover();
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton) pressed_ = selectable(row());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) menu_.select(index_);
  }

 private:
  // Disabled rows, headers and separators do not take the highlight.
  void hover() {
    if (selectable(row()) && !highlighted()) menu_.highlight(index_);
  }

  ContextMenu& menu_;
  RowIndex index_;
  bool pressed_ = false;
};

// The menu's container: the surface, the key context and the keys.
class ContextMenu::Panel final : public popover::OverlayPanel {
 public:
  explicit Panel(ContextMenu& menu) : menu_(menu) {
    setFocusPolicy(Qt::ClickFocus);
    set_tab_stop(this, false);
    setMinimumWidth(160);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    area = new RowsArea(this);
    layout->addWidget(area);
    // Counted by the layout before the panel first shows.
    area->show();
    deck::deck_font(*this, deck::DeckFont{12, 400, 100, false});
    set_key_context(this, kMenuContext);
  }

  RowsArea* area = nullptr;

 protected:
  // The rows' room is the window's: known once the panel is placed in it.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ParentChange) area->updateGeometry();
    return OverlayPanel::event(event);
  }

  // A press inside the menu (a right press too) goes no further; as a
  // pop-up window it is sent the presses outside it too, which close it.
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (isWindow() && !rect().contains(event->position().toPoint())) menu_.cancel();
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

  // Typed characters the key tables cannot name (letters beyond a–z).
  void keyPressEvent(QKeyEvent* event) override {
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (!keystroke_from(*event) && modifiers == Qt::NoModifier && menu_.type_ahead(event->text())) {
      event->accept();
      return;
    }
    event->ignore();
  }

 private:
  ContextMenu& menu_;
};

// While the menu is up: a drag with a button held highlights the row under
// the pointer, and a right-button release over an item chooses it once the
// opening click's own release can no longer be meant. The press that began
// the drag belongs to another widget, which keeps the pointer.
class ContextMenu::DragWatch final : public QObject {
 public:
  explicit DragWatch(ContextMenu& menu) : menu_(menu) { qApp->installEventFilter(this); }
  ~DragWatch() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (!menu_.panel_ || !menu_.panel_->isVisible()) return false;
    if (event->type() == QEvent::MouseMove) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->buttons() != Qt::NoButton)
        if (auto row = menu_.row_at(mouse->globalPosition()); row && menu_.menu_.highlighted != row)
          menu_.highlight(row);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::RightButton) return false;
      auto row = menu_.row_at(mouse->globalPosition());
      if (!row || now() - menu_.menu_.opened_at < kRightReleaseGuard) return false;
      menu_.select(*row);
      return true;
    }
    return false;
  }

 private:
  ContextMenu& menu_;
};

ContextMenu::ContextMenu(QWidget* parent) : OverlayElement(parent, new Panel(*this)) {
  panel_ = static_cast<Panel*>(&panel());
  menu_.opened_at = now();
  drag_watch_ = std::make_unique<DragWatch>(*this);

  listeners_.push_back(on_action<SelectNext>(panel_, [this](const SelectNext&, DispatchContext&) { move(1); }));
  listeners_.push_back(on_action<SelectPrevious>(panel_, [this](const SelectPrevious&, DispatchContext&) { move(-1); }));
  listeners_.push_back(on_action<Confirm>(panel_, [this](const Confirm&, DispatchContext&) {
    if (menu_.highlighted && *menu_.highlighted < props_.items->size()) select(*menu_.highlighted);
  }));
  listeners_.push_back(on_action<Cancel>(panel_, [this](const Cancel&, DispatchContext&) { cancel(); }));
  listeners_.push_back(on_key_down(panel_, [this](const KeyDown& key, DispatchContext& context) {
    const auto& stroke = key.keystroke;
    if (stroke.control || stroke.alt || stroke.meta || stroke.function) return;
    // The text a shifted key types is known for letters only.
    const QString typed = QString::fromStdString(stroke.key);
    if (stroke.shift && !(typed.size() == 1 && typed.front().isLetter())) return;
    if (type_ahead(typed)) context.stop_propagation();
  }));
}

ContextMenu::~ContextMenu() = default;

void ContextMenu::set(Props props) {
  props_ = std::move(props);
  menu_.highlighted = repaired_highlight(*props_.items, menu_.highlighted);
  // One checkable item gives every label the check column, so that all of
  // them start at the same edge.
  check_column_ = std::any_of(props_.items->begin(), props_.items->end(), [](const MenuItem& row) {
    const auto* item = std::get_if<Item>(&row);
    return item && item->checked;
  });
  // Rows read their item when they paint; only the kinds shape them.
  bool same_kinds = kinds_.size() == props_.items->size();
  for (RowIndex i = 0; same_kinds && i < kinds_.size(); ++i) same_kinds = (*props_.items)[i].index() == kinds_[i];
  if (!same_kinds) {
    for (auto* row : rows_) delete row;
    rows_.clear();
    for (RowIndex i = 0; i < props_.items->size(); ++i) {
      auto* row = new Row(*this, i, panel_->area->widget());
      panel_->area->rows->addWidget(row);
      // Counted by the layout before the panel first shows.
      row->show();
      rows_.push_back(row);
    }
  }
  // The room the rows may take depends on the window the panel is shown in.
  panel_->area->updateGeometry();
  kinds_.clear();
  for (const auto& row : *props_.items) kinds_.push_back(row.index());
  panel_->set_surface(popover::panel_surface(dark()), 3);
  render_rows();

  Presentation presentation;
  presentation.priority = popover::kMenuPriority;
  presentation.shielded = true;
  presentation.on_shield_press = [this] { cancel(); };
  presentation.anchor = props_.anchor;
  presentation.position = {props_.position.x(), props_.position.y()};
  presentation.top_level = true;
  present(std::move(presentation), true);

  if (const auto& state = this->state()) {
    const auto dismissed = [on_event = props_.on_event] {
      if (on_event) on_event({ContextMenuEvent::Kind::Dismissed, {}});
    };
    state->set_changed([this, dismissed] { this->state()->sync(props_.open, dismissed); });
    state->sync(props_.open, dismissed);
  }
}

void ContextMenu::render_rows() {
  const auto& items = *props_.items;
  int count = 0;
  for (const auto& row : items) count += std::holds_alternative<Item>(row) ? 1 : 0;
  int position = 0;
  for (RowIndex i = 0; i < items.size(); ++i) {
    QWidget& row = *rows_[i];
    a11y::render_anew(row);
    if (const auto* item = std::get_if<Item>(&items[i])) {
      a11y::A11yNode node;
      node.role = item->checked ? a11y::Role::MenuItemCheckBox : a11y::Role::MenuItem;
      node.label = item->label.toStdString();
      node.disabled = !item->enabled;
      node.apply(row, props_.id + "/" + item->id);
      a11y::set_toggled(row, item->checked);
      a11y::set_position(row, a11y::SetPosition{++position, count});
      row.setCursor(item->enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else if (const auto* header = std::get_if<Header>(&items[i])) {
      a11y::A11yNode node;
      node.role = a11y::Role::Heading;
      node.label = header->text.toStdString();
      node.apply(row, "header-" + std::to_string(i));
    } else {
      row.setObjectName(QString::fromStdString("separator-" + std::to_string(i)));
    }
    row.updateGeometry();
    row.update();
  }
  a11y::render_anew(*panel_);
  a11y::A11yNode node;
  node.role = a11y::Role::Menu;
  node.label = props_.label.toStdString();
  node.apply(*panel_, props_.id);
  a11y::set_active_descendant(*panel_, menu_.highlighted ? rows_[*menu_.highlighted] : nullptr);
}

void ContextMenu::highlight(std::optional<RowIndex> row) {
  if (menu_.highlighted == row) return;
  const auto old = menu_.highlighted;
  menu_.highlighted = row;
  for (auto index : {old, row})
    if (index && *index < rows_.size()) rows_[*index]->update();
  if (row && *row < rows_.size()) panel_->area->ensureWidgetVisible(rows_[*row], 0, 0);
  a11y::set_active_descendant(*panel_, row && *row < rows_.size() ? rows_[*row] : nullptr);
}

void ContextMenu::move(int step) { highlight(moved_highlight(*props_.items, menu_.highlighted, step)); }

bool ContextMenu::type_ahead(const QString& typed) {
  if (!typed_character(typed)) return false;
  const auto match = next_matching(*props_.items, menu_.highlighted, typed);
  if (!match) return false;
  highlight(match);
  return true;
}

void ContextMenu::select(RowIndex index) {
  const auto items = props_.items;
  if (index >= items->size() || !selectable((*items)[index])) return;
  if (!dismiss_overlay()) return;
  report({ContextMenuEvent::Kind::Selected, std::get<Item>((*items)[index]).id});
  report({ContextMenuEvent::Kind::Dismissed, {}});
}

void ContextMenu::cancel() {
  if (dismiss_overlay()) report({ContextMenuEvent::Kind::Dismissed, {}});
}

void ContextMenu::closed_from_outside() { cancel(); }

void ContextMenu::report(const ContextMenuEvent& event) const {
  // A copy: the owner may render the menu anew from its handler.
  if (const auto on_event = props_.on_event) on_event(event);
}

std::optional<RowIndex> ContextMenu::row_at(QPointF global) const {
  // Rows scrolled out of sight lie outside the viewport.
  const QWidget* viewport = panel_->area->viewport();
  if (!viewport->rect().contains(viewport->mapFromGlobal(global).toPoint())) return std::nullopt;
  for (RowIndex i = 0; i < rows_.size(); ++i) {
    const QWidget* row = rows_[i];
    if (row->isVisible() && row->rect().contains(row->mapFromGlobal(global).toPoint()) &&
        selectable((*props_.items)[i]))
      return i;
  }
  return std::nullopt;
}

}  // namespace ov_ui::menu

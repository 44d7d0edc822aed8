/*
 * Draws the command palette as an overlay that covers its window, with a card holding the search
 * field, scope keys, results and a key legend. The constructor builds the fixed widgets once;
 * render() then fills them from the CommandPalette, which owns the state and receives clicks,
 * pointer moves and modifier changes back. Results are laid out as plain positions in a Frame, and
 * place_visible() makes widgets for those near the viewport. Scrolling reuses the last Frame,
 * while a change of query, scope or model needs a new render(). render_list() has to run before
 * render_legend(), which reads the Frame.
 */
#include "palette_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/shell/command_palette/command_palette.h"
#include "scroll_style.h"

namespace ov_views::shell::command_palette {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::Finish;
using ov_ui::deck::Theme;

// Also the margin by which place_visible() reaches beyond the viewport, and the fixed height of a
// Row.
constexpr int kRowHeight = 44;
constexpr int kTitleHeight = 16;
// place_visible() takes these 60 pixels off again, which leaves 20 for the text; change the two
// together.
constexpr int kMessageHeight = 80;  // 30 above and below the line
constexpr int kListGap = 6;
constexpr int kCardInset = 8;
constexpr int kCardPadding = 16;
constexpr int kLegendGap = 10;

// Asked anew for each colour, not stored, so the next paint or render follows a change of theme.
bool dark() { return ov_ui::deck::is_dark(Theme::current()); }

// All parts are fractions from 0 to 1, the hue included: 0.6 stands for 216 degrees.
QColor hsla(double h, double s, double l, double a = 1) { return QColor::fromHslF(h, s, l, a); }

// The card's own colours; the kit's for ink and lamps.
QColor card_fill() { return dark() ? hsla(0.6, 0.06, 0.11) : hsla(0.11, 0.07, 0.85); }
QColor card_border() { return dark() ? hsla(0.6, 0.05, 0.24) : hsla(0.1, 0.05, 0.63); }
QColor ink() { return ov_ui::deck::legend_ink(Theme::current()); }
QColor muted() { return dark() ? hsla(0.125, 0.0294, 0.66) : hsla(0.0833, 0.0385, 0.26); }
QColor selected_fill() { return dark() ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 16); }

QString qs(const std::string& text) { return QString::fromStdString(text); }

DeckText::Props text_props(const QString& text, float size, std::uint16_t weight, QColor color, float tracking = 0) {
  DeckText::Props props;
  props.text = text;
  props.font = DeckFont{size, weight, 100};
  props.color = color;
  props.tracking = tracking;
  return props;
}

// Takes its colours from the kit's KeyCap, so a cap painted inside a row matches the real keys
// without being a widget of its own.
void paint_cap(QPainter& painter, const QRectF& bounds, bool pressed) {
  using ov_ui::deck::keys::KeyCap;
  KeyCap::Props cap;
  cap.pressed = pressed;
  const auto look = KeyCap::look(cap, Theme::current());
  QPainterPath path;
  path.addRoundedRect(bounds, 3, 3);
  QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
  fill.setColorAt(0, look.top);
  fill.setColorAt(1, look.bottom);
  painter.fillPath(path, fill);
  QLinearGradient rim(bounds.topLeft(), bounds.bottomLeft());
  rim.setColorAt(0, look.rim_top);
  rim.setColorAt(1, look.rim_bottom);
  painter.strokePath(path, QPen(QBrush(rim), 1));
  // Laid over both face and rim, so the whole cap darkens.
  if (pressed) painter.fillPath(path, QColor(0, 0, 0, 40));
}

void paint_led(QPainter& painter, QPointF centre, bool lit) {
  using ov_ui::deck::lights::Led;
  const auto look = Led::look({ov_ui::deck::display_cyan(), lit ? 1.f : 0.f, 6, lit}, Theme::current());
  // The halo goes first, so that the lamp's body, 3 pixels in radius, is painted over its centre.
  // An unlit lamp is the body alone.
  if (look.on) {
    QRadialGradient glow(centre, 3 + look.blur);
    glow.setColorAt(0, look.glow);
    glow.setColorAt(1, Qt::transparent);
    painter.setBrush(glow);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, 3 + look.blur, 3 + look.blur);
  }
  painter.setBrush(look.fill);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(centre, 3, 3);
}

// A small cap with a key label, as in the legend and beside actions.
QRectF paint_label_cap(QPainter& painter, QPointF at, const QString& label, bool right_aligned = false) {
  const QFont font = DeckFont{10, 600, 100}.font();
  // A label 20 wide gives a cap of 30; short ones are held at 18, which makes the cap square.
  // LegendItem::set() repeats this sum and font to size itself, so they must change together.
  const double width = std::max(18.0, QFontMetricsF(font).horizontalAdvance(label) + 10);
  // With right_aligned the point is the cap's top right corner, for callers who know where the cap
  // ends but not its width. The returned bounds tell them where it begins.
  QRectF bounds(right_aligned ? at.x() - width : at.x(), at.y(), width, 18);
  paint_cap(painter, bounds, false);
  painter.setFont(font);
  painter.setPen(ink());
  painter.drawText(bounds, Qt::AlignCenter, label);
  return bounds;
}

// One result: its key cap and lamp, then what the item is.
class Row final : public QWidget {
 public:
  // What a row shows. Of thumbnail, value and shortcut, paintEvent() reads the one that belongs to
  // the kind.
  struct Props {
    std::size_t position = 0;
    bool selected = false;
    enum class Kind : std::uint8_t { Look, Control, Action } kind = Kind::Action;
    QString first;
    QString second;
    std::optional<QImage> thumbnail;  // looks
    QString value;                    // controls
    QString shortcut;                 // actions, may be empty
  };

  Row(CommandPalette& palette, search::Item item) : palette_(palette), item_(item) {
    setFixedHeight(kRowHeight);
    // Without tracking, move events would arrive only while a button is held, and hovering could
    // not reach the palette.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { palette_.run(item_); });
  }

  // Called for each placement, as a row's position and selection change while its item stays the
  // same.
  void set(Props props, const std::string& id) {
    props_ = std::move(props);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    // The two-argument form of arg() substitutes in one pass, so a name that itself contains "%2"
    // is left as it is.
    node.label = QString("%1. %2").arg(props_.first, props_.second).toStdString();
    node.apply(*this, id);
    update();
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    // Screen coordinates stay the same when the list scrolls under a resting pointer; coordinates
    // within the row would change and look like movement.
    const QPointF at = event->globalPosition();
    palette_.pointer_moved(props_.position, at.x(), at.y());
  }
  // Accepting the press keeps it from travelling up to the backdrop and makes this row the one
  // that gets the release.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The command runs on release and inside the row, so a press can be taken back by dragging off
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) palette_.run(item_);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (props_.selected) {
      QPainterPath path;
      path.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
      painter.fillPath(path, selected_fill());
    }
    // The cap spans x 4 to 18 and the lamp is centred at 26; in a row 44 high the cap starts at
    // 13.
    paint_cap(painter, QRectF(4, (height() - 18) / 2.0, 14, 18), props_.selected);
    paint_led(painter, QPointF(26, height() / 2.0), props_.selected);

    // The text gets what lies between x and right. Each kind draws its extra part first and moves
    // one of the two edges: a look's well ends at 89, so its text starts at 100.
    double x = 37;
    double right = width() - 11;
    if (props_.kind == Props::Kind::Look) {
      const QRectF well(x, (height() - 30) / 2.0, 52, 30);
      QPainterPath path;
      path.addRoundedRect(well, 2, 2);
      painter.fillPath(path, QColor(0, 0, 0, dark() ? 120 : 60));
      if (props_.thumbnail && !props_.thumbnail->isNull()) {
        // Covering the well, its proportions kept, as the library's tiles.
        const QSizeF covered = QSizeF(props_.thumbnail->size()).scaled(well.size(), Qt::KeepAspectRatioByExpanding);
        // The scaled picture is centred on the well and may stick out on two sides: a square one
        // becomes 52 by 52 and loses 11 pixels above and below.
        const QRectF drawn(well.center() - QPointF(covered.width() / 2, covered.height() / 2), covered);
        // Saved so that the clip ends with the picture; left in place it would cut the well's
        // outline and hide the text.
        painter.save();
        painter.setClipPath(path);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(drawn, *props_.thumbnail);
        painter.restore();
      }
      painter.strokePath(path, QPen(card_border(), 1));
      x = well.right() + 11;
    } else if (props_.kind == Props::Kind::Control) {
      const QFont font = DeckFont{11, 600, 100}.font();
      // At least 70 wide, so short values line up in boxes of one size; a value 60 wide gets 76.
      const double width = std::max(70.0, QFontMetricsF(font).horizontalAdvance(props_.value) + 16);
      const QRectF box(right - width, (height() - 22) / 2.0, width, 22);
      QPainterPath path;
      path.addRoundedRect(box, 3, 3);
      painter.fillPath(path, hsla(0.6429, 0.0909, 0.0385));
      painter.setFont(font);
      painter.setPen(ov_ui::deck::display_cyan());
      painter.drawText(box, Qt::AlignCenter, props_.value);
      right = box.left() - 11;
    } else if (!props_.shortcut.isEmpty()) {
      const QRectF cap = paint_label_cap(painter, QPointF(right, (height() - 18) / 2.0), props_.shortcut, true);
      right = cap.left() - 11;
    }

    const QFont first = DeckFont{12, 600, 100}.font();
    const QFont second = DeckFont{10, 400, 100}.font();
    // A wide value or shortcut in a narrow card could leave less than nothing, so the width stops
    // at zero.
    const double width = std::max(0.0, right - x);
    painter.setFont(first);
    painter.setPen(ink());
    painter.drawText(QRectF(x, 6, width, 17), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(first).elidedText(props_.first, Qt::ElideRight, width));
    painter.setFont(second);
    painter.setPen(muted());
    painter.drawText(QRectF(x, 23, width, 15), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(second).elidedText(props_.second, Qt::ElideRight, width));
  }

 private:
  CommandPalette& palette_;
  search::Item item_;
  Props props_;
  ov_ui::Subscription click_;
};

}  // namespace

// What one render drew from, kept for the rows that scrolling brings into view.
struct PaletteView::Frame {
  search::Source source;
  ov_model::Bank shown;
  std::vector<search::Action> actions;
  std::vector<search::Section> sections;
  std::vector<search::Entry> entries;
  // Already limited to the entries, so it can differ from the palette's own selection after the
  // results shrink.
  std::size_t selection = 0;
  // From top to bottom. A title's index counts in sections, a row's index in entries.
  std::vector<Placed> placed;
};

namespace {

// Looks and controls are resolved through the frame's own source and values, so a row that scrolls
// into view later agrees with those already shown. The library may be null, and the look then has
// no thumbnail.
Row::Props row_props(const search::Item& item, const PaletteView::Frame& frame, const LookThumbnails* library) {
  const auto& source = frame.source;
  const auto& shown = frame.shown;
  Row::Props props;
  switch (item.kind) {
    case search::Item::Kind::Look: {
      const auto& look = source.looks[item.look];
      props.kind = Row::Props::Kind::Look;
      props.first = qs(look.name).toUpper();
      props.second = qs(look.category);
      if (!look.summary.empty()) props.second += " · " + qs(look.summary);
      if (library && library->thumbnail) props.thumbnail = library->thumbnail(look.id);
      break;
    }
    case search::Item::Kind::Control: {
      const auto* desc = search::control(source, item.control);
      props.kind = Row::Props::Kind::Control;
      props.first = qs(desc->label);
      props.second = qs(desc->group);
      if (!desc->hint.empty()) props.second += " · " + qs(desc->hint);
      props.value = qs(value_text(*desc, shown[ov_model::index(item.control)]));
      break;
    }
    case search::Item::Kind::Action: {
      // An action's text comes from the frame's list, matched by command. Without a match the
      // texts stay empty.
      for (const auto& action : frame.actions)
        if (action.command == item.action) {
          props.first = qs(action.title);
          props.second = qs(action.detail);
          if (action.shortcut) props.shortcut = qs(*action.shortcut);
        }
      break;
    }
  }
  return props;
}

}  // namespace

// The panel itself: a rounded card with a 1 px border.
class PaletteView::Card final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards, so that the 1 pixel border is centred within a pixel row and stays
    // sharp instead of spreading over two.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, card_fill());
    painter.strokePath(path, QPen(card_border(), 1));
  }
};

// Key caps followed by their label in capitals.
class PaletteView::LegendItem final : public QWidget {
 public:
  // Fixes the widget's size at once, because render_legend() reads width() to decide which line an
  // item fits on.
  void set(std::vector<QString> keys, QString label) {
    keys_ = std::move(keys);
    label_ = std::move(label).toUpper();
    const QFont font = DeckFont{9, 600, 100}.font();
    // The sum follows paintEvent() step by step: a key label 12 wide takes 22 for its cap and 6
    // for the gap, then comes the text with 2 to spare. Rounding up keeps the last letter from
    // being cut.
    double width = 0;
    for (const auto& key : keys_)
      width += std::max(18.0, QFontMetricsF(DeckFont{10, 600, 100}.font()).horizontalAdvance(key) + 10) + 6;
    width += QFontMetricsF(font).horizontalAdvance(label_) + 2;
    setFixedSize(static_cast<int>(std::ceil(width)), 18);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    for (const auto& key : keys_) x = paint_label_cap(painter, QPointF(x, 0), key).right() + 6;
    painter.setFont(DeckFont{9, 600, 100}.font());
    painter.setPen(muted());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
  }

 private:
  std::vector<QString> keys_;
  QString label_;
};

// Builds the widgets without a parent and hidden; show_in() gives the view its window and render()
// its contents. The plain pointers kept here are owned by Qt through the widget tree, as the
// layouts hand their widgets to the card.
PaletteView::PaletteView(CommandPalette& palette) : palette_(palette) {
  setObjectName("palette/backdrop");
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Finder";
  node.apply(*this, "palette/backdrop");
  hide();

  card_ = new Card(this);
  card_->setObjectName("palette/card");
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  title_ = new DeckText;
  subtitle_ = new DeckText;
  preview_led_ = new ov_ui::deck::lights::Led;
  preview_label_ = new DeckText;
  header->addWidget(title_);
  header->addWidget(subtitle_);
  header->addStretch(1);
  header->addWidget(preview_led_);
  header->addWidget(preview_label_);
  column->addLayout(header);

  glass_ = new ov_ui::deck::surfaces::SmokedGlass({.radius = 4});
  glass_->setFixedHeight(38);
  auto* search_row = new QHBoxLayout(glass_);
  search_row->setContentsMargins(10, 2, 6, 2);
  search_row->setSpacing(8);
  search_glyph_ = new DeckText;
  search_ = new ov_ui::text_editor::TextEditorView;
  search_->setObjectName("palette/search");
  search_->editor().placeholder = "Find a look, a control or an action";
  search_->editor().accessibility_id = "palette/search";
  search_->editor().accessibility_label = "Find a look, a control or an action";
  search_->editor().accessibility_role = ov_ui::a11y::Role::SearchField;
  search_->editor().text_color = ov_ui::deck::display_cyan();
  search_->refresh();
  clear_ = new ov_ui::deck::keys::Key;
  search_row->addWidget(search_glyph_);
  search_row->addWidget(search_, 1);
  search_row->addWidget(clear_);
  column->addWidget(glass_);

  auto* scopes = new QHBoxLayout;
  scopes->setSpacing(6);
  // Made in the order of the scopes' numbers, since render() finds each key by that number.
  for (int i = 0; i < search::kScopeCount; ++i) {
    auto* key = new ov_ui::deck::keys::Key;
    scope_keys_.push_back(key);
    scopes->addWidget(key);
  }
  scopes->addStretch(1);
  column->addLayout(scopes);

  list_ = new QScrollArea;
  list_->setObjectName("palette/list");
  list_->setFrameShape(QFrame::NoFrame);
  // The content takes its width from the viewport, while its height is fixed by render_list() to
  // the full length of the results. That gives the scroll bar its range although most rows may
  // have no widget.
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the list give way in a low window, so the header and legend keep their room.
  list_->setMinimumHeight(0);
  thin_scroll_bar(*list_);
  list_->viewport()->setAutoFillBackground(false);
  // The viewport, not the scroll area, receives the wheel and changes size when the list does;
  // eventFilter() handles both.
  list_->viewport()->installEventFilter(this);
  list_content_ = new QWidget;
  list_->setWidget(list_content_);
  // The scroll area fills what it holds; the card shows through instead.
  list_content_->setAutoFillBackground(false);
  rows_ = std::make_unique<ov_ui::ElementScope>(list_content_);
  // Scrolling makes the rows now in view from the kept Frame and searches nothing again.
  QObject::connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place_visible(); });
  column->addWidget(list_, 1);

  column->addWidget(new ov_ui::deck::surfaces::Groove);

  // The legend: what the keys do.
  const auto legend = [](QHBoxLayout* row, const char* id, std::vector<QString> keys, QString label) {
    auto* item = new LegendItem;
    item->setObjectName(QStringLiteral("palette/legend/") + id);
    item->set(std::move(keys), std::move(label));
    row->addWidget(item);
    return item;
  };
  first_legend_ = new QHBoxLayout;
  first_legend_->setSpacing(kLegendGap);
  legend_items_.push_back(legend(first_legend_, "select", {"↑", "↓"}, "Select"));
  // The dash stands until render_legend() puts in what enter does for the current item. Kept in a
  // member for that, and as the mark after which the tab key is placed.
  enter_ = legend(first_legend_, "enter", {"⏎"}, "—");
  legend_items_.push_back(enter_);
  first_legend_->addStretch(1);
  legend_items_.push_back(legend(first_legend_, "peek", {"Alt"}, "Peek"));
  legend_items_.push_back(legend(first_legend_, "close", {"esc"}, "Close"));
  column->addLayout(first_legend_);
  second_legend_ = new QHBoxLayout;
  second_legend_->setSpacing(12);
  // Both items start on the second line; render_legend() moves them up when the card is wide
  // enough.
  tabs_ = legend(second_legend_, "tabs", {"⇥"}, "Tabs");
  adjust_ = legend(second_legend_, "adjust", {"←", "→"}, "Adjust · Shift ×10");
  legend_items_.push_back(tabs_);
  legend_items_.push_back(adjust_);
  second_legend_->addStretch(1);
  column->addLayout(second_legend_);
}

// Takes back the two filters that show_in() installed on objects which may outlive the view.
PaletteView::~PaletteView() {
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  qApp->removeEventFilter(this);
}

// Can be called again for the same window or with another one; the resize filter moves along with
// the parent.
void PaletteView::show_in(QWidget* window) {
  if (parentWidget() != window) {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    // Changing the parent hides a widget in Qt, which is one reason show() comes at the end.
    setParent(window);
    window->installEventFilter(this);
  }
  // Modifier keys anywhere in the application turn peek on and off.
  qApp->removeEventFilter(this);
  // Qt calls the filter installed last first, so the view sees a key before filters already on the
  // application.
  qApp->installEventFilter(this);
  setGeometry(window->rect());
  raise();
  show();
}

void PaletteView::scroll_to_top() { list_->verticalScrollBar()->setValue(0); }

// Goes by the Frame's positions, because a row out of view may have no widget to ask. Before the
// first render there is no Frame and nothing happens.
void PaletteView::scroll_to(std::size_t position) {
  if (!frame_) return;
  for (const auto& placed : frame_->placed)
    if (placed.kind == Placed::Kind::Row && placed.index == position) {
      // Aims at the row's middle with half its height and a gap as margin: a row at 100 gives the
      // point 122 and margin 28, so 94 to 150 comes into view.
      list_->ensureVisible(0, placed.y + placed.height / 2, 0, placed.height / 2 + kListGap);
      return;
    }
}

void PaletteView::mousePressEvent(QMouseEvent* event) {
  // While peeking the card is hidden, so a press anywhere counts as one on the backdrop.
  if (!card_->isVisible() || !card_->geometry().contains(event->position().toPoint())) palette_.backdrop_pressed();
  // Keeps the press from reaching the window underneath.
  event->accept();
}

// Watches three objects at once: the window, the list's viewport and the whole application. It
// returns false throughout, so the events still reach their receivers.
bool PaletteView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    // The card's height follows the window's, so a full render is due, not just new row positions.
    render();
  } else if (watched == list_->viewport() && event->type() == QEvent::Wheel) {
    palette_.scrolled();
  } else if (watched == list_->viewport() && event->type() == QEvent::Resize) {
    // The results are the same, but the rows need the new width and more or fewer of them may be
    // in view.
    place_visible();
  } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && isVisible()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    Qt::KeyboardModifier changed = Qt::NoModifier;
    switch (key->key()) {
      case Qt::Key_Alt: changed = Qt::AltModifier; break;
      case Qt::Key_Shift: changed = Qt::ShiftModifier; break;
      case Qt::Key_Control: changed = Qt::ControlModifier; break;
      case Qt::Key_Meta: changed = Qt::MetaModifier; break;
      default: break;
    }
    // Holding a modifier down repeats its press; the repeats change nothing and are passed over.
    if (changed != Qt::NoModifier && !key->isAutoRepeat()) {
      auto now = key->modifiers();
      // The event's own modifiers may not yet reflect the key that caused it, so that key is put
      // in or taken out by hand. Pressing Alt with Shift held gives both; releasing Alt leaves
      // Shift.
      now = event->type() == QEvent::KeyPress ? (now | changed) : (now & ~changed);
      palette_.modifiers_changed({.control = bool(now & Qt::ControlModifier), .alt = bool(now & Qt::AltModifier),
                                  .shift = bool(now & Qt::ShiftModifier), .meta = bool(now & Qt::MetaModifier)});
    }
  }
  return false;
}

// Brings every part in line with the palette's present state and can be called at any time after
// the view has a window. The card gets its size first, as the list measures its viewport to place
// the rows.
void PaletteView::render() {
  // Peeking hides the card and not the view, which must stay visible for eventFilter() to notice
  // the release of Alt.
  card_->setVisible(!palette_.peeking());
  if (auto* window = parentWidget())
    card_->setGeometry(kCardInset, kCardInset, static_cast<int>(palette_.card_width()),
                       std::max(0, window->height() - 2 * kCardInset));
  title_->set(text_props("FINDER", 13, 700, ink(), 2));
  subtitle_->set(text_props("LOOKS · CONTROLS · ACTIONS", 10, 500, muted(), 1));
  const bool previewing = palette_.previewing();
  preview_led_->set({ov_ui::deck::display_cyan(), previewing ? 1.f : 0.f, 7, previewing});
  preview_label_->set(text_props("PREVIEW", 10, 600, muted(), 1));
  search_glyph_->set(text_props("⌕", 15, 500, ov_ui::deck::display_cyan()));

  clear_->setVisible(!palette_.query().empty());
  clear_->set({.id = "palette/clear", .label = "×", .accessible_label = QString("Clear"),
               .on_click = [this] { palette_.clear_search(); }, .compact = true});
  for (int i = 0; i < search::kScopeCount; ++i) {
    // A copy for each turn of the loop, so that each key's click handler keeps its own scope.
    const auto scope = static_cast<search::Scope>(i);
    const QString label = qs(std::string(search::scope_label(scope)));
    scope_keys_[static_cast<std::size_t>(i)]->set({.id = "palette/scope/" + label.toStdString(),
                                                   .label = label,
                                                   .on_click = [this, scope] { palette_.change_scope(scope); },
                                                   .lit = palette_.scope() == scope,
                                                   .has_lamp = true,
                                                   // Four lamp keys fit the card's row only when compact.
                                                   .compact = true});
  }
  render_list();
  render_legend();
}

// Runs the search and works out where everything goes, without making a row. The new Frame is
// completed aside and then replaces the old one, so place_visible() never meets a half-filled one.
void PaletteView::render_list() {
  auto frame = std::make_shared<Frame>();
  frame->source = palette_.source();
  const auto& model = palette_.model();
  frame->shown = model.shown_bank(model.values);
  frame->actions = search::actions(frame->source);
  frame->sections = search::sections(frame->source, palette_.query(), palette_.scope());
  frame->entries = search::entries(frame->sections);
  // The palette's selection may point past a list that has just become shorter: 7 among three
  // entries becomes 2.
  frame->selection = frame->entries.empty() ? 0 : std::min(palette_.selection(), frame->entries.size() - 1);

  // Where each title and row goes, so that only the ones in view are made.
  int y = 0;
  const auto place = [&](Placed::Kind kind, int height, std::size_t index) {
    // The gap goes before each element but the first. A title takes 0 to 16, its first row 22 to
    // 66, and the next starts at 72.
    if (!frame->placed.empty()) y += kListGap;
    frame->placed.push_back({kind, y, height, index});
    y += height;
  };
  if (frame->entries.empty()) place(Placed::Kind::Message, kMessageHeight, 0);
  // Runs on across the sections, since a row's index counts in the flat list of entries: after a
  // section of three items the next one starts at 3.
  std::size_t position = 0;
  for (std::size_t s = 0; s < frame->sections.size(); ++s) {
    place(Placed::Kind::Title, kTitleHeight, s);
    for (std::size_t i = 0; i < frame->sections[s].items.size(); ++i) place(Placed::Kind::Row, kRowHeight, position++);
  }
  frame_ = std::move(frame);
  // Comes after the new Frame is in place, because a shorter content can move the scroll bar, and
  // that calls place_visible() at once.
  list_content_->setFixedHeight(y);
  place_visible();
}

// Gives a widget to each element that touches the visible band and positions it. Called after a
// render, on scrolling and when the viewport changes size; without a Frame it does nothing.
void PaletteView::place_visible() {
  if (!frame_) return;
  const auto& f = *frame_;
  // The band is one row taller than the viewport at either end. Scrolled to 100 with 300 visible,
  // it runs from 56 to 444.
  const int top = list_->verticalScrollBar()->value() - kRowHeight;
  const int bottom = top + list_->viewport()->height() + 2 * kRowHeight;
  const int width = list_->viewport()->width();
  // Children are asked for by id between begin() and end(), so the early return above must stay
  // outside this pair.
  rows_->begin();
  for (const auto& placed : f.placed) {
    if (placed.y + placed.height < top || placed.y > bottom) continue;
    QWidget* widget = nullptr;
    switch (placed.kind) {
      case Placed::Kind::Message: {
        auto& message = rows_->child<DeckText>("palette/nothing");
        message.set(text_props("Nothing matches “" + qs(palette_.query()) + "”.", 11, 400, muted()));
        widget = &message;
        break;
      }
      case Placed::Kind::Title: {
        const auto& title = f.sections[placed.index].title;
        auto& text = rows_->child<DeckText>("palette/section/" + title);
        text.set(text_props(qs(title).toUpper(), 10, 700, muted(), 1.5f));
        widget = &text;
        break;
      }
      case Placed::Kind::Row: {
        const auto& entry = f.entries[placed.index];
        // Identified by the entry's id, not its place, which is why position and selection are
        // handed over afresh below.
        auto& row = rows_->child<Row>(entry.id, palette_, entry.item);
        auto props = row_props(entry.item, f, palette_.library());
        props.position = placed.index;
        props.selected = placed.index == f.selection;
        row.set(std::move(props), entry.id);
        widget = &row;
        break;
      }
    }
    if (placed.kind == Placed::Kind::Message) widget->setGeometry(0, placed.y + 30, width, placed.height - 60);
    else widget->setGeometry(0, placed.y, width, placed.height);
    // A child created after its parent was shown stays hidden in Qt until it is shown itself.
    widget->show();
  }
  rows_->end();
}

// Names what enter does, then spreads the legend over its two lines by the widths of the items.
// The enter item is set first because its text, and with it the width measured below, changes with
// the selection.
void PaletteView::render_legend() {
  const auto current = palette_.current();
  enter_->set({"⏎"}, qs(enter_label(current, frame_ ? frame_->source : palette_.source())));
  adjust_->setVisible(current && current->kind == search::Item::Kind::Control);
  // The tab key stays on the first line where the card has room for it (on
  // a line of its own it reads as a line that wrapped); the adjust key joins
  // it when there is room for both, else it has the second line.
  const int room = static_cast<int>(palette_.card_width()) - 2 * kCardPadding;
  // Starts one gap below zero, since n items have n - 1 gaps. Four items of 50 come to 230.
  int needed = -kLegendGap;
  for (const QWidget* item : legend_items_)
    if (item != tabs_ && item != adjust_) needed += item->width() + kLegendGap;
  const auto fits = [&](int more) { return needed + more <= room; };
  const bool tabs_first = fits(tabs_->width() + kLegendGap);
  // isHidden() tells whether the item itself was hidden just above. isVisible() would also be
  // false while the card is hidden for a peek. A hidden adjust item needs no room and simply
  // follows the tab key.
  const bool adjust_first =
      tabs_first && (adjust_->isHidden() || fits(tabs_->width() + adjust_->width() + 2 * kLegendGap));
  const auto put = [&](QWidget* item, bool first, int after) {
    QHBoxLayout* row = first ? first_legend_ : second_legend_;
    QHBoxLayout* other = first ? second_legend_ : first_legend_;
    other->removeWidget(item);
    // An item already in its place is left alone, so an ordinary render does not disturb the
    // layout.
    if (row->indexOf(item) != after) {
      row->removeWidget(item);
      row->insertWidget(after, item);
    }
  };
  // The tab key must be placed first, as the adjust key's place is counted from it. With the tab
  // key on the first line and the adjust key on the second, indexOf() gives -1 there and the
  // adjust key lands at 0.
  put(tabs_, tabs_first, tabs_first ? first_legend_->indexOf(enter_) + 1 : 0);
  put(adjust_, adjust_first, adjust_first ? first_legend_->indexOf(tabs_) + 1 : second_legend_->indexOf(tabs_) + 1);
}

}  // namespace ov_views::shell::command_palette

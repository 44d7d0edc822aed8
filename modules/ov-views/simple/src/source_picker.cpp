/*
 * Builds the content of the source popover: a header with the file and stop keys, and a scrolling
 * list of cameras, shared frames, screens and windows. The SourcePicker constructor lays out the
 * fixed frame once; set then runs for each fill and writes texts, visibility, handlers and rows
 * from the model and the button. Rows are declared by id in their group's scope, between its begin
 * and end. Presses go back to the SourceButton through weak pointers, and its redraw brings the
 * next set. The small widgets in picker_parts draw themselves from what set hands them and keep
 * little beyond their hover state.
 */
#include "source_picker.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/sources/source_button.h"

namespace ov_views::shell::sources {

using ov_host::LiveKind;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::glyph::GlyphKind;
using ov_ui::deck::paint::hsla;

// Named, not anonymous: the picker's record of its parts holds them.
namespace picker_parts {

// Hue, saturation, lightness and opacity are fractions of one: a hue of 0.48765 is about 176
// degrees round the colour wheel.
QColor accent(double alpha = 1) { return hsla(0.48765, 0.87097, 0.69, alpha); }
QColor bright_ink() { return hsla(0.58333, 0.11111, 0.91); }
QColor dim_ink(double alpha = 1) { return hsla(0.6, 0.05495, 0.545, alpha); }
QColor idle_glyph() { return hsla(0.6, 0.07042, 0.645); }

void put(DeckText& text, const QString& shown, DeckFont font, QColor color, float tracking = 0) {
  text.set(DeckText::Props{shown, font, color, tracking, 1, std::nullopt});
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind here. The return after it serves a value outside the enum.
GlyphKind glyph_of(LiveKind kind) {
  switch (kind) {
    case LiveKind::Camera: return GlyphKind::Camera;
    case LiveKind::Display: return GlyphKind::Monitor;
    case LiveKind::Window: return GlyphKind::WindowFrame;
    case LiveKind::FrameShare: return GlyphKind::Swap;
  }
  return GlyphKind::Camera;
}

// A focusable element that runs its handler on a click or a key press, with
// the accent ring while it shows keyboard focus.
class PlainButton : public QWidget {
 public:
  explicit PlainButton(QWidget* parent = nullptr) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }
  // The shared half of a subclass's set: it replaces the press handler and gives the widget its
  // name and role for assistive tools. The visible text is drawn by the subclass, so both must be
  // given the same label.
  void set_button(const std::string& id, const std::string& label, std::function<void()> on_press) {
    on_press_ = std::move(on_press);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    node.label = label;
    node.apply(*this, id);
  }
  bool hovered() const { return hovered_; }

 protected:
  // Acts on release, and only inside the widget: pressing, dragging off and letting go does
  // nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_press_) on_press_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && on_press_) {
      // Accepted before the handler runs, because the handler may close the picker this button
      // sits in; nothing of the widget is touched afterwards.
      event->accept();
      return on_press_();
    }
    // QWidget ignores a key it has no use for, which lets it travel on to the parent.
    QWidget::keyPressEvent(event);
  }
  void enterEvent(QEnterEvent* event) override {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
  }
  // The ring depends on the focus, so gaining or losing it has to repaint.
  void focusInEvent(QFocusEvent* event) override {
    update();
    QWidget::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    update();
    QWidget::focusOutEvent(event);
  }
  // Subclasses call this at the end of their paintEvent, so that the ring lies over their own
  // fill.
  void paint_ring(QPainter& painter) {
    if (ov_ui::focus_visible(this)) ov_ui::deck::paint_focus_ring(painter, QRectF(rect()), 5);
  }

 private:
  std::function<void()> on_press_;
  bool hovered_ = false;
};

// A fixed square with a faint white plate behind a centred glyph. The plate is painted here and
// the glyph by its child widget, so set has to update both.
class IconTile final : public QWidget {
 public:
  explicit IconTile(QWidget* parent) : QWidget(parent) {
    setFixedSize(28, 28);
    glyph_ = new ov_ui::deck::glyph::GlyphIcon({}, this);
    auto* center = new QHBoxLayout(this);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(glyph_, 0, Qt::AlignCenter);
  }
  void set(GlyphKind kind, QColor ink, double alpha) {
    alpha_ = alpha;
    glyph_->set({ink, 11, 500, kind});
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, float(alpha_)));
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
  }

 private:
  ov_ui::deck::glyph::GlyphIcon* glyph_;
  double alpha_ = 0.035;
};

// One source in the list: icon tile, name over detail, and a LIVE tag for the current source. It
// keeps its last Props because the colours depend on hover too, and hover changes between two
// calls of set.
class SourceRow final : public PlainButton {
 public:
  struct Props {
    std::string id;
    std::string name;
    std::string detail;
    GlyphKind glyph = GlyphKind::Camera;
    bool selected = false;
    std::function<void()> on_press;
  };
  explicit SourceRow(QWidget* parent = nullptr) : PlainButton(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    tile_ = new IconTile(this);
    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    name_ = new DeckText(texts);
    // A long detail wraps rather than running under the row's edge.
    detail_ = new QLabel(texts);
    detail_->setWordWrap(true);
    ov_ui::deck::deck_font(*detail_, DeckFont{10, 400, 100, false});
    QPalette ink = detail_->palette();
    ink.setColor(QPalette::WindowText, dim_ink());
    detail_->setPalette(ink);
    column->addWidget(name_);
    column->addWidget(detail_);
    // The text column's own width hint is ignored and it takes what the tile and the tag leave
    // over, so a long name cannot widen the row.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tag_ = new QWidget(this);
    auto* tag = new QHBoxLayout(tag_);
    tag->setContentsMargins(0, 0, 0, 0);
    tag->setSpacing(5);
    lamp_ = new ov_ui::deck::lights::Led(tag_);
    live_ = new DeckText(tag_);
    tag->addWidget(lamp_);
    tag->addWidget(live_);
    row->addWidget(tile_);
    row->addWidget(texts, 1);
    row->addWidget(tag_);
  }
  // The Props are stored first, since set_button and restyle both read them from the member.
  void set(Props props) {
    props_ = std::move(props);
    set_button(props_.id, props_.name, props_.on_press);
    restyle();
  }

 protected:
  // The base goes first: it flips the hover flag that restyle reads. In the other order the row
  // would show the colours of the previous state.
  void enterEvent(QEnterEvent* event) override {
    PlainButton::enterEvent(event);
    restyle();
  }
  void leaveEvent(QEvent* event) override {
    PlainButton::leaveEvent(event);
    restyle();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover: a selected row keeps its accent tint under the pointer, and an
    // idle row gets no fill.
    const QColor fill = props_.selected ? accent(0.08) : hovered() ? QColor::fromRgbF(1, 1, 1, 0.05f) : Qt::transparent;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
    paint_ring(painter);
  }

 private:
  // Derives the look from the stored Props and the hover flag, so set and the hover events share
  // one path. An idle tile has opacity 0.035; hover or selection doubles it to 0.07.
  void restyle() {
    const bool lit = props_.selected;
    const QColor glyph = lit ? accent() : hovered() ? bright_ink() : idle_glyph();
    tile_->set(props_.glyph, glyph, lit || hovered() ? 0.07 : 0.035);
    put(*name_, QString::fromStdString(props_.name), DeckFont{11.5f, 600, 100, false}, lit ? accent() : bright_ink());
    detail_->setText(QString::fromStdString(props_.detail));
    // Comes out as red 255, green 51, blue 41, the same red that SourcePicker::set writes in hex
    // for the header's lamp.
    const QColor live = hsla(0.00794, 1.0, 0.58);
    lamp_->set({live, 1, 5, true});
    put(*live_, "LIVE", DeckFont{7, 650, 115, false}, live, 1.2f);
    // The tag is filled in for unselected rows too and merely hidden, so selecting a row needs no
    // new widgets.
    tag_->setVisible(lit);
    update();
  }

  Props props_;
  IconTile* tile_;
  DeckText* name_;
  QLabel* detail_;
  QWidget* tag_;
  ov_ui::deck::lights::Led* lamp_;
  DeckText* live_;
};

// The line that folds and unfolds the window rows. It holds no open state of its own: expanded
// picks the chevron, a press goes to the SourceButton, and the picker decides whether the rows
// below are declared.
class Disclosure final : public PlainButton {
 public:
  explicit Disclosure(QWidget* parent = nullptr) : PlainButton(parent) {
    setFixedHeight(30);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    glyph_ = new ov_ui::deck::glyph::GlyphIcon({}, this);
    auto* cell = new QWidget(this);
    cell->setFixedWidth(26);
    auto* cell_row = new QHBoxLayout(cell);
    cell_row->setContentsMargins(0, 0, 0, 0);
    cell_row->addWidget(glyph_, 0, Qt::AlignCenter);
    text_ = new DeckText(this);
    row->addWidget(cell);
    row->addWidget(text_, 1);
  }
  void set(std::size_t count, bool expanded, std::function<void()> on_press) {
    const std::string label = windows_label(count);
    set_button("source/windows", label, std::move(on_press));
    glyph_->set({dim_ink(), 8, 500, expanded ? GlyphKind::ChevronDown : GlyphKind::ChevronRight});
    put(*text_, QString::fromStdString(label), DeckFont{11, 400, 100, false}, idle_glyph());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paint_ring(painter);
  }

 private:
  ov_ui::deck::glyph::GlyphIcon* glyph_;
  DeckText* text_;
};

// A link-like line of accent text that paints no background, just the focus ring.
class TextAction final : public PlainButton {
 public:
  explicit TextAction(QWidget* parent = nullptr) : PlainButton(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    text_ = new DeckText(this);
    row->addWidget(text_);
  }
  void set(const std::string& id, const std::string& label, DeckFont font, std::function<void()> on_press) {
    set_button(id, label, std::move(on_press));
    put(*text_, QString::fromStdString(label), font, accent());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paint_ring(painter);
  }

 private:
  DeckText* text_;
};

// A line of plain wrapped text in the picker's tones.
class TextBlock final : public QWidget {
 public:
  explicit TextBlock(QWidget* parent = nullptr) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    ov_ui::deck::deck_font(*label_, DeckFont{10.5f, 400, 100, false});
    column->addWidget(label_);
  }
  // The margins come with each call because the same block serves as the header's paragraph, with
  // none, and as a padded line among the rows.
  void set(const std::string& text, QColor ink, QMargins margins) {
    layout()->setContentsMargins(margins);
    label_->setText(QString::fromStdString(text));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, ink);
    label_->setPalette(palette);
  }
  // Lets the picker add a widget under the text. The cast holds because the constructor installs a
  // QVBoxLayout and the class does not replace it.
  QVBoxLayout* column() { return static_cast<QVBoxLayout*>(layout()); }

 private:
  QLabel* label_;
};

// The rounded box of a group's rows.
class RowsBox final : public QWidget {
 public:
  explicit RowsBox(QWidget* parent) : QWidget(parent) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(4, 4, 4, 4);
    rows_->setSpacing(2);
  }
  QVBoxLayout* rows() { return rows_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
    painter.setBrush(hsla(0.64286, 0.09091, 0.0385, 0.7));
    // The outline is one unit wide and centred on its path, so the path is pulled in by half: for
    // a width of 100 it runs from 0.5 to 99.5 and the stroke covers 0 to 100. Without this its
    // outer half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }

 private:
  QVBoxLayout* rows_;
};

// A titled section of the list. The header is built once and stays outside the scope; what is
// declared through rows() goes into the rounded box and can change from one fill to the next.
class Group final : public QWidget {
 public:
  explicit Group(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(6);
    title_ = new DeckText(header);
    count_ = new DeckText(header);
    row->addWidget(title_);
    row->addWidget(count_);
    row->addStretch(1);
    box_ = new RowsBox(this);
    column->addWidget(header);
    column->addWidget(box_);
    // Needs the box and its layout, so it is made after them.
    scope_ = std::make_unique<ov_ui::ElementScope>(box_, box_->rows());
  }
  // Without a count the number is hidden. With "Frame sharing" and 2, the eye sees FRAME SHARING
  // and 2, while a screen reader hears "Frame sharing, 2". The title is also part of the element's
  // id, so groups need different titles.
  void set_header(const QString& title, std::optional<std::size_t> count) {
    put(*title_, title.toUpper(), DeckFont{7.5f, 650, 115, false}, dim_ink(), 1.5f);
    count_->setVisible(count.has_value());
    // The title's own ink: faded, the count fell under 4.5:1 on the dark ground.
    if (count) put(*count_, QString::number(*count), DeckFont{9, 500, 100, false}, dim_ink());
    // Heard as written, with its count, rather than as the capitals it shows.
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Heading;
    node.label = (count ? title + ", " + QString::number(*count) : title).toStdString();
    node.apply(*title_, "source/heading/" + title.toStdString());
  }
  ov_ui::ElementScope& rows() { return *scope_; }

 private:
  DeckText* title_;
  DeckText* count_;
  RowsBox* box_;
  std::unique_ptr<ov_ui::ElementScope> scope_;
};

// Asks for the height of its whole list: the picker's own limit, not the
// scroll area's small default, decides when it scrolls.
class ListArea final : public QScrollArea {
 public:
  // The rows take Tab and the arrows, and the kit's Tab scrolls to them: the
  // area itself would be a stop a screen reader hears as nothing.
  explicit ListArea(QWidget* parent) : QScrollArea(parent) { setFocusPolicy(Qt::NoFocus); }
  // Before a list is set, the stock hint applies. Afterwards a list that asks for 700 reports 700,
  // and the picker's maximum height of 500 makes it scroll.
  QSize sizeHint() const override {
    const QWidget* list = widget();
    const int height = list ? list->sizeHint().height() + 2 * frameWidth() : QScrollArea::sizeHint().height();
    return {QScrollArea::sizeHint().width(), height};
  }
  // Wrapped lines take the height they need at the width the popover gives.
  bool hasHeightForWidth() const override { return widget() != nullptr && widget()->hasHeightForWidth(); }
  // The frame is taken off the width before the list is asked, then added to the height: a frame
  // of 1 at width 360 asks for the height at 358 and adds 2. widget() goes unchecked because
  // layouts ask this only when hasHeightForWidth is true, which requires a widget.
  int heightForWidth(int width) const override {
    return widget()->heightForWidth(width - 2 * frameWidth()) + 2 * frameWidth();
  }
};

// Stands in for the rows of an empty group. Like them, it must be declared between the scope's
// begin and end.
void empty_line(ov_ui::ElementScope& rows, const char* id, const char* text) {
  rows.child<TextBlock>(id).set(text, QColor(0x85, 0x8A, 0x91), QMargins(10, 8, 10, 8));
}

}  // namespace picker_parts

using namespace picker_parts;

// The widgets that set writes to after the constructor has built them. The plain pointers own
// nothing: Qt's parent chain deletes the widgets. The subscriptions belong to this record and go
// with it.
struct SourcePicker::Parts {
  DeckText* heading = nullptr;
  QWidget* current = nullptr;
  ov_ui::deck::lights::Led* current_lamp = nullptr;
  DeckText* current_name = nullptr;
  TextBlock* paragraph = nullptr;
  QWidget* file_help = nullptr;
  ov_ui::deck::keys::Key* file = nullptr;
  QWidget* stop_help = nullptr;
  ov_ui::deck::keys::Key* stop = nullptr;
  Group* cameras = nullptr;
  Group* servers = nullptr;
  Group* screens = nullptr;
  ListArea* list = nullptr;
  ov_ui::Subscription arrows;
  // The popover round the picker, and the arrows heard there.
  QPointer<QWidget> holder;
  ov_ui::Subscription holder_arrows;
};

namespace {

// The arrows move through the picker's keys and rows as Tab does; from
// outside them, to the first (last).
ov_ui::KeyListener arrows_through(QWidget* picker) {
  // Takes a bare Up or Down and lets other keys, and arrows with a modifier, pass on untouched.
  return [picker](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
    const auto& stroke = key.keystroke;
    if ((stroke.key != "down" && stroke.key != "up") || stroke.control || stroke.alt || stroke.shift || stroke.meta)
      return;
    // The same listener sits on the picker and on the popover round it; stopping the key here
    // keeps one press from moving the focus twice.
    context.stop_propagation();
    ov_ui::show_focus(picker);
    ov_ui::move_focus(picker, stroke.key == "down");
  };
}

}  // namespace

// Builds the frame that outlives single fills: header, divider and a list with three empty groups.
// Texts, handlers and rows are left to set, so the picker is not usable until set has run once.
SourcePicker::SourcePicker(QWidget* parent) : QWidget(parent), parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  setObjectName("source/picker");
  // As wide as the popover leaves it.
  setMaximumHeight(500);
  // The picker paints its own dark ground from the palette's Window colour; the list above it is
  // left unfilled to let that ground show.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x13, 0x14, 0x17));
  palette.setColor(QPalette::WindowText, QColor(0xE5, 0xE8, 0xEB));
  setPalette(palette);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // As in a menu.
  p.arrows = ov_ui::on_key_down(this, arrows_through(this));

  auto* header = new QWidget(this);
  auto* header_column = new QVBoxLayout(header);
  header_column->setContentsMargins(16, 16, 16, 14);
  header_column->setSpacing(12);
  auto* heading_block = new QWidget(header);
  auto* heading_column = new QVBoxLayout(heading_block);
  heading_column->setContentsMargins(0, 0, 0, 0);
  heading_column->setSpacing(8);
  p.heading = new DeckText(heading_block);
  heading_column->addWidget(p.heading);
  p.current = new QWidget(heading_block);
  auto* current_row = new QHBoxLayout(p.current);
  current_row->setContentsMargins(0, 0, 0, 0);
  current_row->setSpacing(6);
  p.current_lamp = new ov_ui::deck::lights::Led(p.current);
  p.current_name = new DeckText(p.current);
  current_row->addWidget(p.current_lamp, 0, Qt::AlignVCenter);
  current_row->addWidget(p.current_name, 1, Qt::AlignVCenter);
  heading_column->addWidget(p.current);
  header_column->addWidget(heading_block);
  p.paragraph = new TextBlock(header);
  header_column->addWidget(p.paragraph);
  auto* keys_row = new QWidget(header);
  auto* keys_line = new QHBoxLayout(keys_row);
  keys_line->setContentsMargins(0, 0, 0, 0);
  keys_line->setSpacing(8);
  p.file_help = new QWidget(keys_row);
  p.file_help->setObjectName("source/file-help");
  p.file = new ov_ui::deck::keys::Key(p.file_help);
  (new QHBoxLayout(p.file_help))->addWidget(p.file);
  p.file_help->layout()->setContentsMargins(0, 0, 0, 0);
  p.stop_help = new QWidget(keys_row);
  p.stop_help->setObjectName("source/stop-help");
  p.stop = new ov_ui::deck::keys::Key(p.stop_help);
  (new QHBoxLayout(p.stop_help))->addWidget(p.stop);
  p.stop_help->layout()->setContentsMargins(0, 0, 0, 0);
  keys_line->addWidget(p.file_help);
  keys_line->addWidget(p.stop_help);
  keys_line->addStretch(1);
  header_column->addWidget(keys_row);
  column->addWidget(header);

  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette rule = divider->palette();
  rule.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.08f));
  divider->setPalette(rule);
  column->addWidget(divider);

  auto* scroll = new ListArea(this);
  p.list = scroll;
  scroll->setObjectName("source/list");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list follows the width of the viewport, so long lines wrap. That is needed because the
  // horizontal bar is switched off and cut-off text could not be reached.
  scroll->setWidgetResizable(true);
  // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
  auto* list = new QWidget;
  list->setObjectName("source/list/content");
  auto* groups = new QVBoxLayout(list);
  groups->setContentsMargins(14, 14, 14, 14);
  groups->setSpacing(16);
  p.cameras = new Group(list);
  p.servers = new Group(list);
  p.screens = new Group(list);
  groups->addWidget(p.cameras);
  groups->addWidget(p.servers);
  groups->addWidget(p.screens);
  // Takes up spare height, so that short groups stay at the top instead of spreading out.
  groups->addStretch(1);
  scroll->setWidget(list);
  // The picker's ground shows through the list: a scroll area's view
  // otherwise paints the stock light base.
  scroll->viewport()->setAutoFillBackground(false);
  list->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
}

// Defined here because Parts is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
SourcePicker::~SourcePicker() = default;

// Runs on each fill and must give the same result however often it is called: fixed widgets are
// overwritten, rows are declared afresh by id, and nothing is carried over from the previous
// button.
void SourcePicker::set(const std::shared_ptr<SourceButton>& button) {
  Parts& p = *parts_;
  // The popover opens with the keys on itself, where they never pass
  // through the picker inside it: the first Down is heard there.
  QWidget* holder = nullptr;
  // Climbs for as long as the parents carry the OvPopover key context and keeps the last one that
  // did, so holder is the outermost widget of that unbroken run. If the direct parent lacks it,
  // holder stays null.
  for (QWidget* up = parentWidget(); up && std::ranges::count(ov_ui::key_contexts(up), std::string("OvPopover"));
       up = up->parentWidget())
    holder = up;
  // Listens anew only when the holder has changed, since set runs far more often than the picker
  // moves to another popover. Without a holder, an empty Subscription takes the old one's place.
  if (holder != p.holder) {
    p.holder = holder;
    p.holder_arrows = holder ? ov_ui::on_key_down(holder, arrows_through(this)) : ov_ui::Subscription();
  }
  const auto& model = button->model_host().model();
  const LiveSlot slot = button->slot();
  const bool b = slot == LiveSlot::B;
  const auto label = current_label(model, slot);
  const bool screens_requested = model.sources.screen_sources_requested;
  const auto listed = model.live_sources();
  // A model without a list yet is treated like an empty one, so the groups show their empty lines.
  const std::vector<ov_host::LiveSource> all = listed ? *listed : std::vector<ov_host::LiveSource>{};
  std::weak_ptr<SourceButton> weak = button;
  // Turns a SourceButton method into a press handler that does nothing once the button is gone.
  // The result holds the weak pointer by value and may outlive this call.
  const auto action = [weak](void (SourceButton::*method)()) {
    return [weak, method] {
      if (auto live = weak.lock()) ((*live).*method)();
    };
  };
  const auto feedback = [weak](ov_ui::deck::keys::KeyFeedback value) {
    if (auto live = weak.lock()) live->feedback(value);
  };

  put(*p.heading, b ? "SOURCE B" : "INPUT", DeckFont{9, 650, 115, false}, QColor(0xE5, 0xE8, 0xEB), 2.2f);
  p.current->setVisible(label.has_value());
  p.current_lamp->set({QColor(0xFF, 0x33, 0x29), 1, 6, true});
  // An absent label gives an empty text here, which is not seen because the row round it has just
  // been hidden.
  put(*p.current_name, QString::fromStdString(label.value_or("")), DeckFont{10, 400, 100, false},
      QColor(0x9E, 0xA3, 0xAB));
  p.paragraph->setVisible(b);
  p.paragraph->set(
      "A second picture for the keyer. Set Fill to Source B to show it in the cut-out, or Key to Source B to cut the "
      "picture wherever B is dark.",
      QColor(0x9E, 0xA3, 0xAB), QMargins());

  ov_ui::deck::keys::Key::Props file;
  file.id = "source/file";
  file.label = "Open File…";
  file.help = b ? "An image, or a movie that loops in step with your clip" : "An image or a movie (Ctrl+O)";
  file.icon = GlyphKind::Folder;
  file.on_feedback = feedback;
  // The picker passes itself so that the open panel can find the window it belongs to.
  file.on_click = [weak, this] {
    if (auto live = weak.lock()) live->open_file(this);
  };
  p.file->set(std::move(file));
  ov_ui::deck::set_tooltip(*p.file_help, b ? "An image, or a movie that loops in step with your clip" : "An image or a movie (Ctrl+O)");
  // With nothing current in this slot there is nothing to stop, so the key is hidden along with
  // the name above.
  p.stop_help->setVisible(label.has_value());
  ov_ui::deck::keys::Key::Props stop;
  stop.id = "source/stop";
  stop.label = b ? "Clear" : "Stop Live";
  stop.help = b ? "Remove Source B (the keyer sees black)" : "Back to the idle screen";
  stop.on_feedback = feedback;
  stop.on_click = action(&SourceButton::stop);
  p.stop->set(std::move(stop));

  // Declares one row per source in the group's scope, so it must be called between that scope's
  // begin and end. It borrows the locals of set by reference and is not kept beyond it.
  const auto source_rows = [&](Group& group, const std::vector<ov_host::LiveSource>& sources) {
    for (const auto& source : sources) {
      SourceRow::Props row;
      row.id = row_id(source);
      row.name = source.name;
      row.detail = source.detail;
      row.glyph = glyph_of(source.kind);
      row.selected = is_current(model, slot, source);
      // The source is copied into the handler, because the vector it comes from is gone by the
      // time of a press.
      row.on_press = [weak, source] {
        if (auto live = weak.lock()) live->choose(source);
      };
      // The id is read before the row is moved from: since C++17 the object a method is called on
      // is evaluated before its arguments.
      group.rows().child<SourceRow>(row.id).set(std::move(row));
    }
  };

  const auto cameras = live_of_kind(all, LiveKind::Camera);
  p.cameras->set_header("Cameras & capture", cameras.size());
  // Each group follows this pattern: begin, declare what should be there now, end. An empty group
  // declares a line of text instead of rows.
  p.cameras->rows().begin();
  source_rows(*p.cameras, cameras);
  if (cameras.empty()) empty_line(p.cameras->rows(), "source/empty/cameras", "No cameras or capture devices");
  p.cameras->rows().end();

  const auto servers = live_of_kind(all, LiveKind::FrameShare);
  p.servers->set_header("Frame sharing", servers.size());
  p.servers->rows().begin();
  source_rows(*p.servers, servers);
  if (servers.empty())
    empty_line(p.servers->rows(), "source/empty/servers", "No other programs are publishing a frame-sharing stream");
  p.servers->rows().end();

  // No count here, as the group mixes screens, windows, a request row and possibly a message.
  p.screens->set_header("Screens & windows", std::nullopt);
  auto& screens = p.screens->rows();
  screens.begin();
  // The request row is offered until the model notes that screens were asked for. The display and
  // window rows further down do not depend on that flag, just on what the model lists.
  if (!screens_requested) {
    SourceRow::Props request;
    request.id = "source/request-screens";
    request.name = "Capture a screen or window…";
    request.detail = "Asks for Screen Recording permission the first time";
    request.glyph = GlyphKind::Monitor;
    request.on_press = action(&SourceButton::request_screens);
    screens.child<SourceRow>(request.id).set(std::move(request));
  }
  if (const auto& problem = model.sources.screen_capture_message) {
    auto& block = screens.child<TextBlock>("source/screen-problem");
    block.set(*problem, QColor(0x9E, 0xA3, 0xAB), QMargins(10, 10, 10, 10));
    // The link lives inside the block, not in the scope, and the block may be the one from an
    // earlier fill. Searching first keeps repeated fills from adding a second link; its text and
    // handler are written each time.
    auto* link = block.findChild<TextAction*>();
    if (!link) {
      link = new TextAction(&block);
      block.column()->addWidget(link);
    }
    link->set("source/screen-settings", "Open Screen Recording settings", DeckFont{10.5f, 600, 100, false},
              action(&SourceButton::open_screen_settings));
  }
  // Displays are listed outright, windows behind the Disclosure line: 2 displays and 12 windows
  // give 3 rows folded and 15 unfolded. Without windows the line itself is left out.
  source_rows(*p.screens, live_of_kind(all, LiveKind::Display));
  const auto windows = live_of_kind(all, LiveKind::Window);
  if (!windows.empty()) {
    screens.child<Disclosure>("source/windows")
        .set(windows.size(), button->windows_expanded(), action(&SourceButton::toggle_windows));
    if (button->windows_expanded()) source_rows(*p.screens, windows);
  }
  screens.end();
  // The rows may have changed the height that ListArea reports. The layout has to be told before
  // adjustSize, which would otherwise work from the old hint.
  p.list->updateGeometry();
  adjustSize();
}

}  // namespace ov_views::shell::sources

/*
 * Draws the zoom readout and the marks of the A/B wipe over the picture, and passes what the user
 * does with them to the deck. The widgets hold no zoom or wipe state of their own: keys and drags
 * call the Deck, and the new values come back through the two set methods. Both take a reference
 * to the Deck, kept by the keys' actions and the handle, so the deck must outlive them.
 * WipeLayer::set places its children from its own width, so the layer has to be sized before it is
 * called.
 */
#include "picture_overlays.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/deck.h"
#include "picture_area.h"

namespace ov_views::shell::monitor {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::lights::VfdText;
using ov_ui::deck::paint::hsla;

// The readout and the tags sit on dark glass whatever the finish, so their
// text is light.
QColor readout_ink() { return hsla(0.5833, 0.111, 0.91); }

// One of the readout's keys: a legend, a name for assistive technology and
// an action run by a click, Enter or Space, or the accessibility press.
class ReadoutKey : public QWidget {
 public:
  ReadoutKey(const char* id, const QString& legend, const DeckFont& font, const char* name, std::function<void()> act,
             QWidget* parent)
      : QWidget(parent), act_(std::move(act)) {
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    node.label = name;
    node.apply(*this, id);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    auto* text = new DeckText(DeckText::Props{legend, font, readout_ink(), 0, 1, std::nullopt}, this);
    // The legend covers most of the key, so it must let the pointer through for press and release
    // to reach the handlers below.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 0, Qt::AlignCenter);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { act_(); });
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Accepting the left press is what brings the matching release to this widget. Other buttons
    // are ignored and go on to the parent.
    if (event->button() == Qt::LeftButton) event->accept();
    else event->ignore();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Dragging off the key before letting go runs nothing, so a press can still be taken back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) act_();
  }

 private:
  std::function<void()> act_;
  ov_ui::Subscription click_;
};

}  // namespace

ZoomReadout::ZoomReadout(Deck& deck, QWidget* parent) : QWidget(parent) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Preview zoom";
  node.apply(*this, "monitor/zoom-readout");
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(8);
  const DeckFont sign{13, 500, 100, false};
  // The keys pass factors, not target values: 0.5 halves the present zoom and 2.0 doubles it,
  // while FIT has a call of its own.
  row->addWidget(new ReadoutKey("monitor/zoom-out", QStringLiteral("\u2212"), sign, "Zoom out (Ctrl+-)",
                                [&deck] { deck.zoom(0.5); }, this));
  value_ = new VfdText({}, this);
  value_->setObjectName("monitor/zoom-value");
  value_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(value_);
  row->addWidget(new ReadoutKey("monitor/zoom-in", QStringLiteral("+"), sign, "Zoom in (Ctrl+=)",
                                [&deck] { deck.zoom(2.0); }, this));
  row->addWidget(new ReadoutKey("monitor/fit", QStringLiteral("FIT"), DeckFont{8, 650, 115, false},
                                "Back to the whole picture (Ctrl+0)", [&deck] { deck.fit(); }, this));
}

// A zoom of 1.5 reads "150%". The accessible label is renewed together with the drawn text so that
// the two agree. adjustSize keeps the top left corner, so the right edge moves when the figure
// gains or loses a digit.
void ZoomReadout::set(double zoom) {
  value_->set(VfdText::Props{percent(zoom), 12, 1, 600, true, false});
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::StaticText;
  node.label = percent(zoom).toStdString();
  node.apply(*value_, "monitor/zoom-value");
  adjustSize();
}

void ZoomReadout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath glass;
  ov_ui::deck::paint::rounded_rect(glass, QRectF(rect()), 4);
  painter.fillPath(glass, hsla(0.6, 0.1, 0.06, 0.78));
  ov_ui::deck::paint::stroke_border(painter, QRectF(rect()), 4, 1, QBrush(hsla(0, 0, 1, 0.14)));
}

// The divider's grip: drags move the wipe.
class WipeLayer::Handle : public QWidget {
 public:
  static constexpr int kWidth = 30;
  Handle(Deck& deck, QWidget* parent) : QWidget(parent), deck_(deck) { setCursor(Qt::SizeHorCursor); }
  void set(double position) {
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Slider;
    node.label = "A/B divider";
    node.value = percent(position).toStdString();
    node.apply(*this, "monitor/wipe/handle");
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // The event's position is local to the handle, which itself moves with the wipe. Window
    // coordinates stay steady during the drag, and the deck works in them.
    deck_.begin_wipe_drag(float(in_window(*this, event->position()).x()));
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // The button state goes along with the position, so the deck also learns that the left button
    // is no longer held when no release arrived here.
    deck_.drag_to(in_window(*this, event->position()), bool(event->buttons() & Qt::LeftButton));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) deck_.end_drags(true);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawn grip is 12 px wide in the middle of a 30 px handle, which leaves 9 px on either
    // side where the pointer still takes hold.
    const QRectF grip(QPointF((width() - 12) / 2.0, (height() - 44) / 2.0), QSizeF(12, 44));
    const auto& shadow = ov_ui::deck::paint::soft_shadow(grip.size(), 9999, 6, hsla(0, 0, 0, 0.55), devicePixelRatioF());
    painter.drawImage(grip.topLeft() + shadow.origin + QPointF(0, 1), shadow.image);
    QPainterPath path;
    ov_ui::deck::paint::rounded_rect(path, grip, 9999);
    painter.fillPath(path, ov_ui::deck::paint::vertical_gradient(grip, hsla(0, 0, 0.94), hsla(0, 0, 0.72)));
    ov_ui::deck::paint::stroke_border(painter, grip, 9999, 1, QBrush(hsla(0, 0, 0, 0.45)));
  }

 private:
  Deck& deck_;
};

// A side's name on a small dark plate, 18 px high.
class WipeLayer::Tag : public QWidget {
 public:
  explicit Tag(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(18);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    text_ = new VfdText({}, this);
    row->addWidget(text_, 0, Qt::AlignVCenter);
  }
  void set(const char* id, const QString& shown) {
    text_->set(VfdText::Props{shown, 10, 1, 600, true, false});
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = shown.toStdString();
    node.apply(*this, id);
    // The tag must have its new width before WipeLayer::set reads it to place the B tag from the
    // right.
    adjustSize();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    ov_ui::deck::paint::rounded_rect(plate, QRectF(rect()), 2);
    painter.fillPath(plate, QColor::fromRgbF(0, 0, 0, 0.6509804f));
  }

 private:
  VfdText* text_;
};

WipeLayer::WipeLayer(Deck& deck, QWidget* parent) : QWidget(parent) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "A/B split";
  node.apply(*this, "monitor/wipe");
  tag_a_ = new Tag(this);
  tag_b_ = new Tag(this);
  // Made last, so the handle lies above the tags and stays reachable where the divider crosses
  // one.
  handle_ = new Handle(deck, this);
}

void WipeLayer::set(const WipeProps& props) {
  tag_a_->set("monitor/wipe/a", props.tag_a);
  tag_b_->set("monitor/wipe/b", props.tag_b);
  const FittedPicture& fitted = props.fitted;
  tag_a_->move(int(fitted.left + 12), int(fitted.top + 9));
  // The picture is centred, so its left margin also serves on the right. With a layer of 1000 px,
  // a margin of 100 and a tag 60 px wide, x is 1000 - 112 - 60 = 828; the tag ends at 888, 12 px
  // inside the picture.
  tag_b_->move(int(float(width()) - (fitted.left + 12) - float(tag_b_->width())), int(fitted.top + 9));
  handle_->set(props.position);
  // Half the handle's width is taken off so that its middle lies on the dividing line: a line at
  // 500 puts the left edge at 485. The handle is as tall as the picture, so the line can be
  // grabbed anywhere along it.
  handle_->setGeometry(int(fitted.wipe_x(props.position) - Handle::kWidth / 2.0f), int(fitted.top), Handle::kWidth,
                       int(fitted.height));
}

}  // namespace ov_views::shell::monitor

/*
 * Shows one look of the library as a nest of widgets and turns pointer, key and accessibility
 * input into calls on the LookLibrary. A render enters through LookTile::set, which stores the
 * props, passes them to the face and from there to the star, then stacks the rename row and the
 * variant keys under the face. The children hold a reference to the tile and read its hover flag,
 * props and library when they paint or act, so the tile must outlive them. Nothing here changes a
 * look itself: a new state comes back as new props in the next set.
 */
#include "look_tile.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ov_model/model/intent.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/theme/theme.h"

namespace ov_views::shell::library {

using ov_ui::deck::DeckFont;
using ov_ui::deck::paint::hsla;

namespace {

QColor accent(double alpha = 1) { return hsla(0.487654, 0.870968, 0.69, alpha); }
QColor pale(double alpha) { return hsla(0.583333, 0.111111, 0.91, alpha); }

// The result is not rounded: a width of 188 gives 105.75. Layout code takes the ceiling, 106,
// while painting uses the exact value.
float frame_height(float width) { return width * 9 / 16; }

// The title's ink, which the rename editor takes too: the well behind both
// is dark in either finish, where the window's own text colour is not.
QColor title_ink(bool current) { return current ? accent() : hsla(0.6, 0.0704225, 0.645); }

// The tile's favourite mark: a dark disc with a star, always shown once set
// and otherwise only while the pointer is over the tile.
class Star final : public QWidget {
 public:
  // The parent is the face, but hover, props and the library are all reached through the tile, so
  // both are passed.
  Star(LookTile& tile, QWidget* parent) : QWidget(parent), tile_(tile) {
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
  }
  void set(const TileProps& props) {
    favourite_ = props.favourite;
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::CheckBox;
    node.label = "Favourite look";
    node.apply(*this, "look/" + props.id + "/favourite");
    // The label is the same in both states and the toggled state carries the difference; the
    // tooltip names what the next click would do.
    ov_ui::a11y::set_toggled(*this, favourite_);
    tip_ = theme::help(this, favourite_ ? QStringLiteral("Remove from favourites") : QStringLiteral("Add to favourites"));
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { toggle(); });
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // An unpainted star is still there and still takes clicks; only its ink depends on the hover
    // flag.
    if (!favourite_ && !tile_.hovered()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hsla(0, 0, 0, 0.55));
    painter.drawEllipse(rect());
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(favourite_ ? hsla(0.094697, 1, 0.56) : pale(0.85));
    painter.drawText(rect(), Qt::AlignCenter, favourite_ ? QStringLiteral("★") : QStringLiteral("☆"));
  }
  // Accepting the press keeps it from the face, which therefore records no press point and can
  // neither start a drag nor count a click. A right press on the star likewise does not reach the
  // tile's menu.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The click stops here: the look is not applied.
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
  }

 private:
  // The id is read from the tile at the moment of the click. favourite_ is not flipped here; it
  // changes when the next set brings the model's answer.
  void toggle() {
    tile_.library().dispatch(
        ov_model::intent::General{ov_model::intent::general::ToggleFavourite{tile_.props().id}});
  }

  LookTile& tile_;
  bool favourite_ = false;
  ov_ui::Subscription tip_;
  ov_ui::Subscription click_;
};

// One key of a family's variant row. LookTile::set builds new keys on each render, so a key's set
// runs once, from its constructor.
class VariantKey final : public QWidget {
 public:
  VariantKey(LookTile& tile, TileVariant variant, QWidget* parent) : QWidget(parent), tile_(tile) {
    setCursor(Qt::PointingHandCursor);
    set(std::move(variant));
  }
  void set(TileVariant variant) {
    variant_ = std::move(variant);
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    node.label = variant_.variant.toStdString();
    node.apply(*this, "look/" + variant_.id + "/variant");
    ov_ui::a11y::set_selected(*this, variant_.current);
    const QFontMetricsF metrics(font_());
    // Measured in upper case because that is how it is painted. An advance of 30.4 plus 12 of
    // padding gives 42.4, so the key is 43 wide. The height of 15 is the one LookTile::set counts
    // on when it stacks rows.
    setFixedSize(int(std::ceil(metrics.horizontalAdvance(variant_.variant.toUpper()) + 12)), 15);
    tip_ = theme::help(this, QStringLiteral("Use the %1 variant").arg(variant_.variant));
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { tile_.library().apply_look(variant_.id); });
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(variant_.current ? accent(0.7) : hsla(0, 0, 1, 0.08), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1 px stroke wholly inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.setFont(font_());
    painter.setPen(variant_.current ? accent() : hsla(0.6, 0.0549451, 0.545));
    painter.drawText(rect(), Qt::AlignCenter, variant_.variant.toUpper());
  }
  // Presses have no handler here, so a right press travels up through the row to LookTile, which
  // opens its menu.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      tile_.library().apply_look(variant_.id);
  }

 private:
  // Shared by set and paintEvent so that the text is drawn in the font it was measured in.
  static QFont font_() { return DeckFont{6.5f, 650, 115, false}.font(); }

  LookTile& tile_;
  TileVariant variant_;
  ov_ui::Subscription tip_;
  ov_ui::Subscription click_;
};

}  // namespace

// Input is wired once, here. The handlers read props_ when they run, so a later set needs no
// rewiring.
TileFace::TileFace(LookTile& tile) : QWidget(&tile), tile_(tile) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  ov_ui::set_key_context(this, "OvLibraryTile");
  lamp_ = new ov_ui::deck::lights::Lamp({5, true, true}, this);
  star_ = new Star(tile, this);

  namespace menus = ov_views::shell::menus;
  auto& library = tile_.library();
  // library is itself a reference, so capturing it by reference binds to the LookLibrary and stays
  // valid after the constructor returns.
  const auto move = [this, &library](MoveDirection direction) {
    library.move_from_tile(props_.position, direction);
  };
  listeners_.push_back(ov_ui::on_action<menus::PreviousFrame>(
      this, [move](const menus::PreviousFrame&, ov_ui::DispatchContext&) { move(MoveDirection::Previous); }));
  listeners_.push_back(ov_ui::on_action<menus::NextFrame>(
      this, [move](const menus::NextFrame&, ov_ui::DispatchContext&) { move(MoveDirection::Next); }));
  listeners_.push_back(ov_ui::on_action<menus::GoToStart>(
      this, [move](const menus::GoToStart&, ov_ui::DispatchContext&) { move(MoveDirection::Up); }));
  listeners_.push_back(ov_ui::on_key_down(this, [this, &library, move](const ov_ui::KeyDown& key,
                                                                        ov_ui::DispatchContext& context) {
    const auto& k = key.keystroke;
    // A key with any modifier held is left to other handlers.
    if (k.control || k.alt || k.shift || k.meta || k.function) return;
    const std::pair<const char*, MoveDirection> arrows[] = {{"left", MoveDirection::Previous},
                                                            {"right", MoveDirection::Next},
                                                            {"up", MoveDirection::Up},
                                                            {"down", MoveDirection::Down}};
    for (const auto& [name, direction] : arrows) {
      if (k.key != name) continue;
      context.stop_propagation();
      move(direction);
      return;
    }
    if (k.key != "enter") return;
    context.stop_propagation();
    // Return finds its look through the library's present slots and not through props_.id, so both
    // the position and the look index are checked first: with 12 slots, position 12 does nothing.
    // The key is consumed even then.
    const auto& slots = library.tile_slots();
    if (props_.position >= slots.size()) return;
    const auto& looks = library.model_looks();
    // The model may have changed since the render: a vanished look is not applied.
    if (slots[props_.position].look_index < looks.size()) library.apply_look(looks[slots[props_.position].look_index].id);
  }));
  // Return is the key handler's; Space and the accessibility press apply.
  listeners_.push_back(ov_ui::on_click(this, [this, &library](ov_ui::ClickSource source) {
    // Without this test, a Return that arrives as a click could apply the look a second time.
    if (source != ov_ui::ClickSource::Enter) library.apply_look(props_.id);
  }));
}

void TileFace::set(const TileProps& props) {
  // Stored first, because setFixedSize below can raise resizeEvent, which records the bounds under
  // props_.slot_key.
  props_ = props;
  const float frame = frame_height(props.width);
  // At a width of 188 the face is 106 + 6 + 15 = 127 high. While renaming it is just the 106 of
  // the frame, since the tile's rename row takes the space below.
  const int height = int(std::ceil(frame)) + (props.renaming ? 0 : 6 + kTitleHeight);
  setFixedSize(int(std::ceil(props.width)), height);
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Button;
  node.label = "Apply " + props.name.toStdString();
  node.description = props.summary.toStdString();
  node.apply(*this, "look/" + props.id + "/apply");
  ov_ui::a11y::set_selected(*this, props.current);
  setToolTip({});
  help_ = theme::help(
      this, props.summary + QStringLiteral("\n\nHover to preview on the monitor · click to use · arrow keys preview, "
                                           "Return uses · right-click to add to Session Looks"));
  lamp_->setVisible(props.edited && !props.renaming);
  // Centres the 5 px lamp in the title row at its right end: for a width of 188, x is 183 and y is
  // 106 + 6 + 5 = 117.
  lamp_->move(width() - 5, int(std::ceil(frame)) + 6 + (kTitleHeight - 5) / 2);
  star_->move(width() - 5 - 22, 5);
  static_cast<Star*>(star_)->set(props);
  star_->raise();
  // Called even if nothing moved: a new slot_key with the same geometry raises no move or resize
  // event.
  record_bounds();
  update();
}

void TileFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const float w = props_.width;
  // The inset is half the 1.5 px pen of the current look's outline, so that stroke runs from 0 to
  // 1.5 and is not cut by the widget's edge.
  const QRectF frame(0.75, 0.75, w - 1.5, frame_height(w) - 1.5);
  QPainterPath clip;
  clip.addRoundedRect(frame, 3, 3);
  painter.fillPath(clip, hsla(0.642857, 0.0909091, 0.0385));
  if (const QImage& picture = props_.thumbnail; !picture.isNull()) {
    // Drawn 12 % larger than the frame and centred: the picture's outer
    // edges stay hidden.
    const double h = frame_height(w);
    const QRectF target(-0.06 * w, -0.06 * h, 1.12 * w, 1.12 * h);
    // Keeps the picture's own proportions and lets the surplus spill over. At a width of 188 the
    // target is 210.56 by 118.44, and a 4:3 picture is drawn at 210.56 by 157.92.
    const QSizeF covered = QSizeF(picture.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF drawn(target.center().x() - covered.width() / 2, target.center().y() - covered.height() / 2,
                       covered.width(), covered.height());
    // The clip must end with the picture, or it would cut the outlines and hide the title below
    // the frame.
    painter.save();
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, picture, QRectF(picture.rect()));
    painter.restore();
  } else if (props_.waiting) {
    // The frame is dark in either finish, so one ink reads on both.
    painter.setFont(DeckFont{7.5f, 650, 115, false}.font());
    painter.setPen(hsla(0.6, 0.0549451, 0.62));
    painter.drawText(frame, Qt::AlignCenter, QStringLiteral("RENDERING PREVIEW"));
  }
  if (props_.current) {
    // The glow: a few widening strokes fading out.
    for (int i = 3; i >= 1; --i) {
      // Widest and faintest first: 6 px at alpha 0.1125, then 4.5 px at 0.15, then 3 px at 0.225,
      // so the glow grows stronger towards the frame.
      painter.setPen(QPen(accent(0.45 / (i + 1)), 1.5 + i * 1.5));
      painter.drawRoundedRect(frame, 3, 3);
    }
    painter.setPen(QPen(accent(), 1.5));
    painter.drawRoundedRect(frame, 3, 3);
  } else if (tile_.hovered()) {
    painter.setPen(QPen(pale(0.3), 1));
    // Moves the edge from 0.75 to 0.5, where a 1 px pen fills one whole pixel.
    painter.drawRoundedRect(frame.adjusted(-0.25, -0.25, 0.25, 0.25), 3, 3);
  }
  // Arrow keys move the focus and only preview: the tile Return would use
  // is ringed inside its frame, over the current look's ring too.
  if (ov_ui::focus_visible(this)) ov_ui::deck::paint_focus_ring(painter, frame.adjusted(0.75, 0.75, -0.75, -0.75), 2.5);
  if (props_.renaming) return;
  const DeckFont font{11.5f, std::uint16_t(props_.current ? 650 : 500), 100, false};
  painter.setFont(font.font());
  painter.setPen(title_ink(props_.current));
  const double top = std::ceil(frame_height(w)) + 6;
  // An edited look gives up 11 px, the lamp's 5 and a gap of 6: at 188 the title ends by 177 and
  // the lamp starts at 183.
  const double room = w - (props_.edited ? 11 : 0);
  const QString shown = QFontMetricsF(painter.font()).elidedText(props_.title, Qt::ElideRight, room);
  painter.drawText(QRectF(0, top, room, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// The library waits 350 ms after an enter before it auditions the look, and ignores a leave for a
// tile that is no longer the hovered one.
void TileFace::enterEvent(QEnterEvent*) { tile_.library().hover_tile(props_.card_index, true); }
void TileFace::leaveEvent(QEvent*) { tile_.library().hover_tile(props_.card_index, false); }
void TileFace::focusInEvent(QFocusEvent*) { update(); }
void TileFace::focusOutEvent(QFocusEvent*) { update(); }

void TileFace::mousePressEvent(QMouseEvent* event) {
  // A set press point means the press may still become either a click or a drag.
  if (event->button() == Qt::LeftButton) press_at_ = event->position();
  QWidget::mousePressEvent(event);  // the right button goes on to the tile
}

void TileFace::mouseMoveEvent(QMouseEvent* event) {
  if (!press_at_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position() - *press_at_).manhattanLength() < QApplication::startDragDistance()) return;
  // Cleared before the drag runs, so that a release afterwards is not taken for a click.
  press_at_.reset();
  // The performance view's dock and sequence take looks by this text.
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  data->setText(QString::fromStdString("library-look:" + props_.id));
  // The drag takes ownership of the mime data.
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

void TileFace::mouseReleaseEvent(QMouseEvent* event) {
  // Worked out before the reset below, which would wipe the press point it depends on.
  const bool clicked = press_at_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  press_at_.reset();
  if (clicked) tile_.library().apply_look(props_.id);
}

void TileFace::moveEvent(QMoveEvent*) { record_bounds(); }
void TileFace::resizeEvent(QResizeEvent*) { record_bounds(); }

// Files the face's rectangle with the library under the slot key, in window coordinates.
void TileFace::record_bounds() {
  QWidget* top = window();
  tile_.library().record_tile_bounds(props_.slot_key, QRectF(mapTo(top, QPointF(0, 0)), QSizeF(size())));
}

LookTile::LookTile(LookLibrary& library) : library_(library) {
  face_ = new TileFace(*this);
  rename_row_ = new QWidget(this);
  variant_row_ = new QWidget(this);
}

// Lays the tile out from top to bottom, with y as the running height. At a width of 188 a plain
// tile is 127 high and one row of variants makes it 148; a tile being renamed is 106 + 6 + 18 =
// 130.
void LookTile::set(TileProps props) {
  props_ = std::move(props);
  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = props_.name.toStdString();
  // Said as well as drawn, so that whoever cannot see the frame knows too.
  if (!props_.thumbnail.isNull()) node.value = "Preview";
  else if (props_.waiting) node.value = "Rendering preview";
  node.apply(*this, "look/" + props_.id);
  face_->set(props_);
  int y = face_->height();

  // The rename editor takes the title's place.
  rename_row_->setVisible(props_.renaming);
  if (props_.renaming) {
    y += 6;
    rename_row_->setGeometry(0, y, int(std::ceil(props_.width)), 18);
    const auto& rename = library_.rename();
    // The editor belongs to the library's rename state and may be absent; the row then stays empty
    // but keeps its 18 px.
    if (rename && rename->editor) {
      auto* editor = rename->editor.data();
      // Changing a widget's parent hides it, so show must follow. Later renders into the same row
      // skip both.
      if (editor->parentWidget() != rename_row_) {
        editor->setParent(rename_row_);
        editor->show();
      }
      editor->setFont(DeckFont{11.5f, 500, 100, false}.font());
      editor->editor().text_color = title_ink(props_.current);
      editor->refresh();
      editor->setGeometry(rename_row_->rect());
    }
    y += 18;
  }

  // deleteLater keeps an old key alive until control is back in the event loop, so a render
  // reached from a key's own handler does not destroy it midway.
  for (QWidget* key : variant_keys_) key->deleteLater();
  variant_keys_.clear();
  variant_row_->setVisible(props_.variants.size() >= 2);
  if (props_.variants.size() >= 2) {
    y += 6;
    int x = 0, row_y = 0;
    for (const auto& variant : props_.variants) {
      auto* key = new VariantKey(*this, variant, variant_row_);
      // Wraps keys that do not fit. With a width of 188 and keys of 70, the third would end at 146
      // + 70 = 216, so it starts a second row at 18. The x > 0 test keeps an overwide key from
      // leaving an empty row before it.
      if (x > 0 && x + key->width() > int(props_.width)) {
        x = 0;
        row_y += 15 + 3;
      }
      key->move(x, row_y);
      // A child added to a parent that is already visible stays hidden until shown.
      key->show();
      x += key->width() + 3;
      variant_keys_.push_back(key);
    }
    variant_row_->setGeometry(0, y, int(std::ceil(props_.width)), row_y + 15);
    y += row_y + 15;
  }
  setFixedSize(int(std::ceil(props_.width)), y);
}

QWidget* LookTile::face() const { return face_; }

// Covers the whole tile, variant row included: moving between its children raises no leave here.
// The preview, by contrast, follows the face's own enter and leave.
void LookTile::enterEvent(QEnterEvent*) {
  hovered_ = true;
  face_->update();
  for (QWidget* child : face_->findChildren<QWidget*>()) child->update();
}

void LookTile::leaveEvent(QEvent*) {
  hovered_ = false;
  face_->update();
  for (QWidget* child : face_->findChildren<QWidget*>()) child->update();
}

void LookTile::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return;
  // The menu's place is given in window coordinates, as the recorded bounds are.
  library_.open_tile_menu(props_.id, mapTo(window(), event->position()));
}

}  // namespace ov_views::shell::library

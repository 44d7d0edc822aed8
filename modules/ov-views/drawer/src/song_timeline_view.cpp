#include "song_timeline_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/modulation/modulation_drawer.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation {

namespace {

namespace song_intent = ov_model::intent::audio;
using ov_ui::deck::DeckText;
using song_timeline::SongValues;

QColor hsla_colour(const graphics::Hsla& c) { return QColor::fromHslF(c.h, c.s, c.l, c.a); }
QString qtext(const std::string& s) { return QString::fromStdString(s); }

// A lane's name, centred in a box of the lane's height.
DeckText* lane_label(QVBoxLayout& column, int height) {
  auto* box = new QWidget;
  box->setFixedHeight(height);
  auto* centre = new QVBoxLayout(box);
  centre->setContentsMargins(0, 0, 0, 0);
  auto* label = new DeckText;
  centre->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
  column.addWidget(box);
  return label;
}

}  // namespace

// ---- ElidedText

ElidedText::ElidedText(QWidget* parent) : FittedText(Cut::Tail, parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedText::set(Props props, bool shrinks) {
  if (shrinks != shrinks_) {
    shrinks_ = shrinks;
    updateGeometry();
  }
  set_text(std::move(props));
}

QSize ElidedText::minimumSizeHint() const {
  const QSize whole = sizeHint();
  if (shrinks_) return {0, whole.height()};
  const float ellipsis = ov_ui::deck::deck_text_width("\u2026", props().font, props().tracking);
  return {std::min(int(std::ceil(ellipsis)), whole.width()), whole.height()};
}

// ---- SongLane

SongLane::SongLane(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SongLane::set(std::weak_ptr<ModulationDrawer> drawer, song_timeline::LaneInputs inputs,
                   std::shared_ptr<std::optional<graphics::Bounds>> bounds_cell) {
  drawer_ = std::move(drawer);
  inputs_ = std::move(inputs);
  bounds_cell_ = std::move(bounds_cell);
  setFixedHeight(int(inputs_.song.movie ? song_timeline::kMovieLaneHeight : song_timeline::kLoopLaneHeight));
  store_bounds();
  place_labels();
  update();
}

void SongLane::store_bounds() {
  if (!bounds_cell_ || !isVisible()) return;
  const QPointF origin = mapTo(window(), QPointF(0, 0));
  *bounds_cell_ = graphics::Bounds{origin.x(), origin.y(), double(width()), double(height())};
}

void SongLane::place_labels() {
  const auto& song = inputs_.song;
  const auto labels = song_timeline::lane_labels(song, inputs_.range, double(width()));
  while (labels_.size() > labels.size()) {
    delete labels_.back();
    labels_.pop_back();
  }
  while (labels_.size() < labels.size()) {
    labels_.push_back(new DeckText(this));
    labels_.back()->show();
  }
  const bool dark = inputs_.dark;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto& label = labels[i];
    DeckText* text = labels_[i];
    DeckText::Props props;
    switch (label.kind) {
      case song_timeline::LaneLabel::Kind::Ruler:
        props = style::value(qtext(label.text), 8.5f, hsla_colour(song_timeline::quiet_text(dark)));
        break;
      case song_timeline::LaneLabel::Kind::Movie:
        props = style::body(qtext(label.text), 9.5f, hsla_colour(song_timeline::quiet_text(dark)));
        break;
      case song_timeline::LaneLabel::Kind::Song:
        props = style::printed(qtext(label.text), 7, 0, hsla_colour(song_timeline::kSongTeal));
        break;
    }
    text->set(std::move(props));
    const QSize size = text->sizeHint();
    if (label.kind == song_timeline::LaneLabel::Kind::Movie) {
      text->setGeometry(int(std::round(label.x)), int(label.y) + (20 - size.height()) / 2, size.width(), size.height());
    } else {
      text->setGeometry(int(std::round(label.x)), int(label.y), size.width(), size.height());
    }
    // The time of a tick at the lane's end would be cut by it: the tick
    // alone says where it is.
    text->setVisible(label.kind != song_timeline::LaneLabel::Kind::Ruler || text->geometry().right() < width());
  }
}

void SongLane::paintEvent(QPaintEvent*) {
  store_bounds();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  song_timeline::LaneInputs inputs = inputs_;
  inputs.bounds = {0, 0, double(width()), double(height())};
  for (const auto& shape : song_timeline::lane_picture(inputs)) {
    switch (shape.kind) {
      case song_timeline::LaneShape::Kind::Rect: {
        const QRectF r(shape.rect.x, shape.rect.y, shape.rect.w, shape.rect.h);
        if (shape.fill) {
          QPainterPath path;
          path.addRoundedRect(r, shape.radius, shape.radius);
          p.fillPath(path, hsla_colour(*shape.fill));
        }
        if (shape.border) {
          // 1 px inside the rectangle.
          const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
          const double radius = std::max(shape.radius - 0.5, 0.0);
          p.setBrush(Qt::NoBrush);
          p.setPen(QPen(hsla_colour(*shape.border), 1));
          p.drawRoundedRect(inner, radius, radius);
        }
        break;
      }
      case song_timeline::LaneShape::Kind::Bars: {
        QPainterPath path;
        for (const auto& bar : shape.bars) path.addRect(QRectF(bar.x, bar.y, bar.w, bar.h));
        p.fillPath(path, hsla_colour(*shape.fill));
        break;
      }
      case song_timeline::LaneShape::Kind::Triangle: {
        QPainterPath path;
        path.moveTo(shape.corners[0].x, shape.corners[0].y);
        path.lineTo(shape.corners[1].x, shape.corners[1].y);
        path.lineTo(shape.corners[2].x, shape.corners[2].y);
        path.closeSubpath();
        p.fillPath(path, hsla_colour(*shape.fill));
        break;
      }
    }
  }
}

void SongLane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  store_bounds();
  place_labels();
}

void SongLane::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  if (const auto drawer = drawer_.lock()) {
    store_bounds();
    drawer->press_song_lane(event->position().x(), event->position().y());
  }
}

// After a press the lane holds the pointer: its moves and its release come
// here wherever they happen in the window.
void SongLane::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const auto drawer = drawer_.lock();
  if (!drawer) return;
  if (!drawer->song_timeline().drag_mode) {
    if (rect().contains(event->position().toPoint()))
      drawer->hover_song_lane(std::pair{event->position().x(), event->position().y()});
    return;
  }
  if (event->buttons() & Qt::LeftButton) {
    drawer->continue_song_drag(event->position().x());
  } else {
    // The button went up where no release reached the window.
    drawer->end_song_drag();
  }
}

void SongLane::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (const auto drawer = drawer_.lock()) {
    const auto& state = drawer->song_timeline();
    if (state.drag_mode || state.scrub_token || state.hover) drawer->end_song_drag();
  }
}

void SongLane::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (const auto drawer = drawer_.lock()) drawer->hover_song_lane(std::nullopt);
}

// ---- SongTimelineView

class SongTimelineView::Readout final : public QWidget {
 public:
  explicit Readout(QWidget* parent = nullptr) : QWidget(parent), label_(new DeckText), value_(new DeckText) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(value_, 0, Qt::AlignVCenter);
  }
  void set(const QString& label, const QString& value, bool dark) {
    label_->set(style::printed(label, 7, 1.2f, hsla_colour(song_timeline::dim_print(dark))));
    value_->set(style::value(value, 10.5f, hsla_colour(song_timeline::kSongTeal)));
  }

 private:
  DeckText* label_;
  DeckText* value_;
};

SongTimelineView::SongTimelineView(QWidget* parent)
    : QWidget(parent),
      back_(new style::DrawerKey),
      play_(new style::DrawerKey),
      title_(new DeckText),
      name_(new ElidedText),
      hint_(new ElidedText),
      nudges_(new QWidget),
      earlier_(new style::DrawerKey),
      later_(new style::DrawerKey),
      in_render_row_(new QWidget),
      in_render_label_(new DeckText),
      in_render_(new ov_ui::deck::keys::ToggleKey),
      video_label_(nullptr),
      song_label_(nullptr),
      lane_(new SongLane) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(6);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* transport = new QHBoxLayout;
  transport->setSpacing(4);
  transport->addWidget(back_);
  transport->addWidget(play_);
  header->addLayout(transport);
  header->addWidget(title_, 0, Qt::AlignVCenter);
  header->addWidget(name_, 0, Qt::AlignVCenter);
  // The hint takes what room is left and gives it up first.
  hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  header->addWidget(hint_, 1, Qt::AlignVCenter);
  header->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  auto* readouts = new QHBoxLayout;
  readouts->setSpacing(10);
  for (int i = 0; i < 3; ++i) {
    readouts_.push_back(new Readout);
    readouts->addWidget(readouts_.back());
  }
  header->addLayout(readouts);
  auto* nudges = new QHBoxLayout(nudges_);
  nudges->setContentsMargins(0, 0, 0, 0);
  nudges->setSpacing(4);
  nudges->addWidget(earlier_);
  nudges->addWidget(later_);
  header->addWidget(nudges_, 0, Qt::AlignVCenter);
  in_render_row_->setObjectName("song/in-render/row");
  auto* in_render = new QHBoxLayout(in_render_row_);
  in_render->setContentsMargins(0, 0, 0, 0);
  in_render->setSpacing(6);
  in_render->addWidget(in_render_label_, 0, Qt::AlignVCenter);
  in_render->addWidget(in_render_, 0, Qt::AlignVCenter);
  ov_ui::deck::set_tooltip(
      *in_render_row_,
      QString("On: the song becomes the soundtrack of renders and recordings. Off: it only drives the modulators."));
  header->addWidget(in_render_row_, 0, Qt::AlignVCenter);
  column->addLayout(header);

  auto* lanes = new QHBoxLayout;
  lanes->setSpacing(0);
  auto* labels = new QWidget;
  labels->setFixedWidth(54);
  auto* label_column = new QVBoxLayout(labels);
  label_column->setContentsMargins(0, 0, 0, 0);
  label_column->setSpacing(4);
  label_column->addSpacing(18);
  video_label_ = lane_label(*label_column, 20);
  song_label_ = lane_label(*label_column, 42);
  label_column->addStretch(1);
  lanes->addWidget(labels, 0, Qt::AlignTop);
  lane_->setObjectName("song/lane");
  lanes->addWidget(lane_, 1, Qt::AlignTop);
  column->addLayout(lanes);
}

void SongTimelineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 5, 5);
  // Over silver the black finish's veil would leave a mid grey its print
  // cannot stand on: the well is as dark there as on black.
  const bool silver = !ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  p.fillPath(path, QColor::fromHslF(0.642857, 0.090909, 0.0385, silver ? 0.88 : 0.6));
}

void SongTimelineView::render(ModulationDrawer& drawer) {
  const auto& model = drawer.host().model();
  const SongValues song = SongValues::read(model);
  const bool movie = song.movie;
  // The timeline is a dark well in both finishes: it prints as the black
  // deck does.
  const bool dark = true;
  const QColor dim = hsla_colour(song_timeline::dim_print(dark));
  const std::weak_ptr<DrawerState> weak_state = drawer.state();
  const std::weak_ptr<ModulationDrawer> weak = drawer.weak_from_this();
  // Runs `action` on the drawer through the drawer's press.
  const auto pressed = [&](std::function<void(ModulationDrawer&)> action) {
    return press(weak_state, [weak, action = std::move(action)](DrawerState&) {
      if (const auto d = weak.lock()) action(*d);
    });
  };

  style::DrawerKey::Props back;
  back.id = "song/back";
  back.symbol = style::DrawerSymbol::glyph(6);
  back.compact = true;
  back.accessibility = style::DrawerKey::Accessibility{"Back to the start", ov_ui::a11y::Role::Button, {}};
  back.tooltip = movie ? "Back to the start (\u2191)" : "Back to the loop's start";
  back.on_press = pressed([movie](ModulationDrawer& d) {
    if (movie) {
      d.state()->port().dispatch(ov_model::intent::Seek{0.0});
    } else {
      d.state()->port().dispatch(ov_model::intent::Audio{song_intent::RestartSong{}});
    }
  });
  back_->set(std::move(back));

  style::DrawerKey::Props play;
  play.id = "song/play";
  play.symbol = style::DrawerSymbol::glyph(song.playing() ? 5 : 4);
  play.compact = true;
  play.accessibility = style::DrawerKey::Accessibility{"Play / pause", ov_ui::a11y::Role::Button, {}};
  play.tooltip = "Play / pause (space)";
  play.on_press = pressed([movie](ModulationDrawer& d) {
    if (movie) {
      d.state()->port().dispatch(ov_model::intent::TogglePlay{});
    } else {
      d.state()->port().dispatch(ov_model::intent::Audio{song_intent::ToggleSongPlaying{}});
    }
  });
  play_->set(std::move(play));

  title_->set(style::printed("SONG SYNC", 7.5f, 1.4f, style::ink(ov_ui::deck::Finish::Black)));
  name_->set(style::body(qtext(song_timeline::file_name(song.path)), 10, hsla_colour(song_timeline::quiet_text(dark))), false);
  hint_->set(style::body(movie ? "Drag the song to move it \u00b7 drag its edges to trim \u00b7 click the ruler to "
                                 "move the playhead"
                               : "Drag the loop's edges to set what repeats \u00b7 click to jump",
                         9.5f, dim),
             true);

  const double r = song.frame_rate;
  const auto frames = [r](double t) { return qtext(song_timeline::frame_format(t, r)); };
  if (movie) {
    readouts_[0]->set("STARTS AT", frames(song.starts_at), dark);
    readouts_[1]->set("IN", frames(song.in), dark);
    readouts_[2]->set("OUT", frames(song.effective_out()), dark);
  } else {
    readouts_[0]->set("LOOP", frames(song.in) + " \u2013 " + frames(song.effective_out()), dark);
  }
  readouts_[1]->setVisible(movie);
  readouts_[2]->setVisible(movie);

  nudges_->setVisible(movie);
  for (const int direction : {-1, 1}) {
    style::DrawerKey::Props nudge;
    nudge.id = direction < 0 ? "song/earlier" : "song/later";
    nudge.symbol = style::DrawerSymbol::glyph(direction < 0 ? 0 : 1);
    nudge.compact = true;
    const QString text = direction < 0 ? "Move the song one frame earlier" : "Move the song one frame later";
    nudge.accessibility = style::DrawerKey::Accessibility{text, ov_ui::a11y::Role::Button, {}};
    nudge.tooltip = text;
    nudge.on_press = pressed([direction](ModulationDrawer& d) {
      d.place_song(song_timeline::nudge_placement(SongValues::read(d.host().model()), direction));
    });
    (direction < 0 ? earlier_ : later_)->set(std::move(nudge));
  }

  in_render_label_->set(style::printed("IN RENDER", 7, 1.2f, dim));
  ov_ui::deck::keys::ToggleKey::Props in_render;
  in_render.id = "song/in-render";
  in_render.label = "In render";
  in_render.on = song.in_render;
  in_render.lamp_color = style::lamp_green();
  in_render.on_feedback = [weak_state](ov_ui::deck::keys::KeyFeedback kind) {
    if (const auto s = weak_state.lock()) s->port().play_feedback(key_feedback_sound(std::uint8_t(kind)));
  };
  in_render.on_change = [weak](bool on) {
    const auto d = weak.lock();
    if (!d || d->host().modal_up()) return;
    d->state()->port().dispatch(ov_model::intent::Audio{song_intent::SetSongInRender{on}});
  };
  in_render_->set(std::move(in_render));

  video_label_->parentWidget()->setVisible(movie);
  video_label_->set(style::printed("VIDEO", 7, 1.2f, dim));
  song_label_->set(style::printed("SONG", 7, 1.2f, dim));

  auto& state = drawer.song_timeline();
  song_timeline::LaneInputs inputs;
  inputs.range = song_timeline::view_range(song, state);
  inputs.song = song;
  inputs.levels = drawer.song_levels();
  if (state.drag_mode) {
    inputs.v = std::uint8_t(*state.drag_mode);
  } else if (state.hover) {
    inputs.v = std::uint8_t(*state.hover);
  }
  inputs.dark = dark;
  const auto v = inputs.v;
  lane_->set(weak, std::move(inputs), state.lane_bounds);
  if (v == 1) {
    lane_->setCursor(state.drag_mode ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
  } else if (v == 2 || v == 3) {
    lane_->setCursor(Qt::SizeHorCursor);
  } else {
    lane_->setCursor(Qt::ArrowCursor);
  }
}

}  // namespace ov_views::shell::modulation

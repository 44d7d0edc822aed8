/*
 * Draws what lies over the picture in the picture-only window: a control bar that goes to sleep, a
 * channel caption that fades after a look change, and a separate mode hint. ViewerChrome runs two
 * timed sequences, one for the bar and one for the caption, and both share one frame timer in
 * animate(). render() copies the model into the widgets, while animate() handles opacity and
 * position. In both sequences a "shown" flag turns false when the fade begins and a "present" flag
 * when it has ended, so a part stays visible while it fades.
 */
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/monitor/fitting.h"
#include "ov_views/shell/monitor/key_feedback.h"
#include "ov_views/shell/monitor/viewer.h"

namespace ov_views::shell::monitor::viewer {

namespace intent = ov_model::intent;
namespace changes = ov_model::changes;
using ov_ui::deck::DeckFont;
using ov_ui::deck::paint::hsla;
using ov_ui::deck::lights::VfdText;

namespace {

constexpr auto kFrame = std::chrono::milliseconds(16);
constexpr double kBarBottom = 36;

// The small print of the bar, in the finish's ink.
QColor print_ink() {
  return ov_ui::deck::is_dark(ov_ui::deck::Theme::current()) ? hsla(0.125, 0.0294, 0.66) : hsla(0.0833, 0.0385, 0.26);
}

// A raised plate with a soft shadow, under the bar's keys and the hint.
void paint_plate(QWidget& widget, QPainter& painter, const QRectF& plate, bool shadow) {
  painter.setRenderHint(QPainter::Antialiasing);
  if (shadow) {
    const auto& cast = ov_ui::deck::paint::soft_shadow(plate.size(), 7, 18, hsla(0, 0, 0, 0.6), widget.devicePixelRatioF());
    painter.drawImage(plate.topLeft() + cast.origin + QPointF(0, 6), cast.image);
  }
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  QPainterPath path;
  ov_ui::deck::paint::rounded_rect(path, plate, 7);
  painter.fillPath(path, ov_ui::deck::paint::vertical_gradient(plate, dark ? hsla(0.6, 0.04, 0.17) : hsla(0.1, 0.05, 0.86),
                                                               dark ? hsla(0.6, 0.04, 0.11) : hsla(0.1, 0.05, 0.74)));
  ov_ui::deck::paint::stroke_border(painter, plate, 7, 1, QBrush(dark ? hsla(0, 0, 1, 0.1) : hsla(0, 0, 0, 0.22)));
}

}  // namespace

// The bar's parts, named so that the bar may hold them.
namespace bar_parts {

// The live source's name beside its red lamp, cut at its end to fit.
class LiveName : public QWidget {
 public:
  explicit LiveName(QWidget* parent) : QWidget(parent) { setFixedHeight(10); }
  void set(const std::string& name) {
    name_ = name;
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = name;
    node.apply(*this, "viewer/live-source-name");
    // The lamp and its gap take 11 px, and the sum is capped at 160 before 8 px are added. Text 60
    // px wide gives a widget of 79 px; text 200 px wide gives 168 and is shortened in paintEvent.
    const float measured = ov_ui::deck::deck_text_width(QString::fromStdString(name), font(), 0);
    setFixedWidth(int(std::min(measured + 11, 160.0f)) + 8);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hsla(0.0079, 1, 0.58));
    painter.drawEllipse(QRectF(0, (height() - 5) / 2.0, 5, 5));
    const float room = float(width() - 11);
    const auto measure = [this](const std::string& text) {
      return ov_ui::deck::deck_text_width(QString::fromStdString(text), font(), 0);
    };
    // Measured with the same font and scale as in set(), so a name that fitted there is not cut
    // here.
    const std::string shown = fitting::tail_text(name_, 1.0f, room, measure);
    painter.setPen(print_ink());
    painter.setFont(font().font());
    painter.drawText(QRectF(11, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(shown));
  }

 private:
  // Hides QWidget::font(), so both measuring and painting in this class use the deck's font.
  static DeckFont font() { return DeckFont{7.5f, 650, 115, false}; }
  std::string name_;
};

}  // namespace bar_parts

// The control bar: its presses never reach the picture, and while it sleeps
// they press none of its keys.
class ViewerChrome::Bar : public QWidget {
 public:
  Bar(ViewerChrome& chrome, model_host::ModelHost& host) : QWidget(&chrome), chrome_(chrome) {
    // Moving over the bar is moving over the window: it keeps the bar awake.
    setMouseTracking(true);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Group;
    node.label = "Picture only controls";
    node.apply(*this, "viewer/controls");
    auto* row = new QHBoxLayout(this);
    // The layout keeps the keys clear of the strip that the shadow needs. ViewerChrome::place()
    // takes the same 24 px back when it positions the bar.
    row->setContentsMargins(10 + kShadow, 8 + kShadow, 10 + kShadow, 8 + kShadow);
    row->setSpacing(8);
    const auto feedback = key_feedback(host);
    const auto send = [&host](ov_model::Intent sent) {
      if (host.modal_up() || host.shut_down()) return;
      host.dispatch_system(std::move(sent));
    };
    // This helper captures by reference and is used within the constructor alone. The press
    // handlers outlive it, so they must capture by value or through this, as the calls below do.
    const auto key = [&](const char* id, const char* label, std::optional<QString> help, std::function<void()> press) {
      auto* made = new ov_ui::deck::keys::Key(this);
      ov_ui::deck::keys::Key::Props props;
      props.id = id;
      props.label = QString::fromUtf8(label);
      props.help = std::move(help);
      props.on_feedback = feedback;
      props.on_click = std::move(press);
      made->set(std::move(props));
      row->addWidget(made, 0, Qt::AlignVCenter);
    };
    // As "[" and "]" do: the deck steps through the order the library shows.
    key("viewer/previous", "Previous look", QStringLiteral("Previous look ( [ )"),
        [this] { ov_ui::dispatch_action(this, menus::PreviousLook()); });
    look_ = new ov_ui::deck::surfaces::SmokedGlass(ov_ui::deck::surfaces::SmokedGlass::Props{3, false}, this);
    look_->setMinimumSize(220, 28);
    auto* inside = new QHBoxLayout(look_);
    inside->setContentsMargins(10, 0, 10, 0);
    inside->setSpacing(8);
    number_ = new VfdText({}, look_);
    name_ = new VfdText({}, look_);
    inside->addWidget(number_, 0, Qt::AlignVCenter);
    inside->addWidget(name_, 1, Qt::AlignVCenter);
    row->addWidget(look_, 0, Qt::AlignVCenter);
    key("viewer/next", "Next look", QStringLiteral("Next look ( ] )"),
        [this] { ov_ui::dispatch_action(this, menus::NextLook()); });
    live_ = new bar_parts::LiveName(this);
    row->addWidget(live_, 0, Qt::AlignVCenter);
    // A key unknown to the schema makes the press do nothing.
    key("viewer/degauss", "Degauss", std::nullopt, [send] {
      if (const auto param = ov_model::ParamId::from_key("degaussAt")) send(intent::General{intent::general::Fire{*param}});
    });
    key("viewer/exit", "Exit", QStringLiteral("Back to the deck (Esc)"),
        [this] { ov_ui::dispatch_action(this, menus::CloseViewer()); });
    // Moves over its parts reach the bar.
    for (QWidget* part : findChildren<QWidget*>()) part->setMouseTracking(true);
  }

  // Called from the chrome's render(), with awake false as soon as the fade-out starts, so the
  // keys stop answering before they have gone.
  void set(std::uint64_t number, const std::string& name, const std::optional<std::string>& live, bool awake) {
    // A 64-bit number has at most 20 digits, so 24 bytes hold it with its end mark. Look 7 reads
    // "07".
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02llu", static_cast<unsigned long long>(number));
    number_->set(VfdText::Props{QString::fromLatin1(digits), 12, 1, 600, true, false});
    name_->set(VfdText::Props{QString::fromStdString(name), 14, 0.6f, 600, true, false});
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = std::string(digits) + " " + name;
    node.apply(*look_, "viewer/look");
    // Remembered for set_ghost(), which must not bring back the name when there is no live source.
    live_shown_ = live.has_value();
    live_->setVisible(live_shown_ && !ghost_);
    if (live) live_->set(*live);
    // Setting the direct children is enough, because Qt applies this attribute to a widget's own
    // children too. The presses then land on the bar, which swallows them.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      child->setAttribute(Qt::WA_TransparentForMouseEvents, !awake);
    adjustSize();
  }

  // While it fades the chrome paints a picture of it; the bar itself only
  // catches presses. (Its keys draw through effects of their own, which do
  // not nest in an opacity effect.)
  void set_ghost(bool ghost) {
    // Repeated calls must stop here: the fixed size and the visibility below are meant to change
    // just once per switch.
    if (ghost == ghost_) return;
    ghost_ = ghost;
    // It keeps its size while its keys are hidden.
    if (ghost) {
      // Hidden children drop out of the layout, so without this adjustSize() would shrink the bar
      // and shift it under its own picture.
      setFixedSize(size());
    } else {
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // The live name is left alone when there is no source to show, so waking does not reveal an
    // old name.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child != live_ || live_shown_) child->setVisible(!ghost);
    update();
  }
  bool ghost() const { return ghost_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The chrome has painted the plate as part of the bar's picture, and painting it here again
    // would cover the fade at full strength.
    if (ghost_) return;
    QPainter painter(this);
    paint_plate(*this, painter, QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow), true);
  }
  // Qt offers an ignored mouse event to the parent, so accepting it here is what keeps it from the
  // chrome and the picture.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    chrome_.wake();
    event->accept();
  }

 private:
  ViewerChrome& chrome_;
  // Room round the plate for its shadow.
  static constexpr int kShadow = 24;
  ov_ui::deck::surfaces::SmokedGlass* look_;
  VfdText* number_;
  VfdText* name_;
  bar_parts::LiveName* live_;
  bool live_shown_ = false;
  bool ghost_ = false;
};

namespace {

// The mode hint's plate and its line, in the finish's ink at every paint.
class HintPlate : public QWidget {
 public:
  using QWidget::QWidget;
  void set(const QString& text) {
    text_ = text;
    const QFontMetricsF metrics(font().font());
    // The extra 28 and 16 px are the 14 and 8 px of padding on both sides that paintEvent takes
    // off again, so a change to one needs the other.
    setFixedSize(int(std::ceil(metrics.horizontalAdvance(text))) + 28, int(std::ceil(metrics.height())) + 16);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paint_plate(*this, painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), false);
    const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
    painter.setPen(dark ? hsla(0.1333, 0.1020, 0.8775) : hsla(0.0833, 0.04, 0.125));
    painter.setFont(font().font());
    painter.drawText(QRectF(rect()).adjusted(14, 8, -14, -8), Qt::AlignCenter, text_);
  }

 private:
  static DeckFont font() { return DeckFont{9, 650, 115, false}; }
  QString text_;
};

// The caption: the host's raster of the channel, one square per pixel.
class ChannelCaption : public QWidget {
 public:
  explicit ChannelCaption(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  void set(std::shared_ptr<const ov_host::ChannelRaster> raster, int pixel, const std::string& label) {
    raster_ = std::move(raster);
    pixel_ = pixel;
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = label;
    node.apply(*this, "viewer/channel-osd");
    // A raster of 60 by 12 at pixel size 2 makes a widget of 120 by 24. Without a raster it
    // shrinks to one pixel and paints nothing.
    resize(raster_ ? QSize(int(raster_->width) * pixel, int(raster_->height) * pixel) : QSize(1, 1));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!raster_) return;
    QPainter painter(this);
    const auto& bytes = raster_->pixels;
    for (std::uint32_t row = 0; row < raster_->height; ++row)
      for (std::uint32_t column = 0; column < raster_->width; ++column) {
        // Pixels are four bytes, red, green, blue and alpha, row after row. In a raster 40 wide,
        // row 2 and column 3 start at (80 + 3) * 4 = 332. The next line skips clear pixels and
        // those past the end of a short buffer.
        const std::size_t at = (std::size_t(row) * raster_->width + column) * 4;
        if (at + 3 >= bytes.size() || bytes[at + 3] == 0) continue;
        painter.fillRect(QRect(int(column) * pixel_, int(row) * pixel_, pixel_, pixel_),
                         QColor(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]));
      }
  }

 private:
  std::shared_ptr<const ov_host::ChannelRaster> raster_;
  int pixel_ = 2;
};

}  // namespace

ViewerChrome::ViewerChrome(model_host::ModelHost& model_host, ViewerLifetime::Inhibitor inhibitor, QWidget* parent)
    : QWidget(parent),
      model_host_(model_host),
      lifetime_(std::move(inhibitor)),
      render_request_([this] { render(); }) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Picture only";
  node.apply(*this, "viewer/chrome");
  // Moves and presses off the bar fall through to the picture.
  setMouseTracking(true);
  // Starts at the current look, so opening the window does not count as a change of look.
  seen_look_ = model_host_.model().look_index;
  subscription_ = model_host_.subscribe([this](const model_host::ModelEvent& event) {
    if (std::holds_alternative<model_host::event::FinishChanged>(event)) return render_request_.request();
    const auto* changed = std::get_if<model_host::event::Changed>(&event);
    if (!changed) return;
    // Runs ahead of the bit filter because it makes its own comparison with the last look seen.
    look_seen();
    if (changed->bit & (changes::LOOK | changes::INTERFACE | changes::MEDIA | changes::TEXTS)) render_request_.request();
  });
  channel_ = new ChannelCaption(this);
  // Later code casts this effect without a check, so it must be set here, before the first
  // animate() or show_channel().
  channel_->setGraphicsEffect(new QGraphicsOpacityEffect(channel_));
  bar_ = new Bar(*this, model_host_);
  // A fade of zero length from 1 to 1 is already over and leaves the bar at full strength. The bar
  // and the caption must exist before the calls that follow, which use them both.
  control_fade_ = Fade{ov_ui::now(), 0, 1, 1, true};
  wake();
  show_channel();
  render();
}

ViewerChrome::~ViewerChrome() = default;

void ViewerChrome::look_seen() {
  const std::size_t index = model_host_.model().look_index;
  if (index == seen_look_) return;
  // Stored before the intents go out, so a change event that arrives during the dispatch finds
  // nothing new and does not fire twice.
  seen_look_ = index;
  // The picture rolls as a set does between channels, but only where the
  // audience sees it.
  if (model_host_.preview_window() == model_host::PreviewWindow::PictureOnly && !model_host_.modal_up())
    if (const auto kick = ov_model::ParamId::from_key("syncKickAt"))
      model_host_.dispatch_system(intent::General{intent::general::Fire{*kick}});
  // Unlike the roll above, the sound does not depend on which window is the preview.
  if (!model_host_.shut_down() && !model_host_.modal_up()) model_host_.play_control_feedback(2);
  show_channel();
}

void ViewerChrome::wake() {
  // Every move starts the rest again; only a sleeping or fading bar has
  // more to do.
  controls_task_ = ov_ui::after(kControlsRest, [this] { fall_asleep(); });
  if (controls_shown_) return;
  // Starts from the present opacity, so a bar caught halfway at 0.4 rises from 0.4 without a jump.
  control_fade_ = Fade{ov_ui::now(), 0.18, control_opacity_, 1, true};
  controls_shown_ = true;
  controls_present_ = true;
  unsetCursor();
  start_frames();
  render_request_.request();
}

// The fade begins here, but the bar remains present until the second task runs. A wake() in
// between puts its own task in controls_task_ in place of that one, which keeps the returning bar
// from being hidden.
void ViewerChrome::fall_asleep() {
  controls_shown_ = false;
  control_fade_ = Fade{ov_ui::now(), 0.4, control_opacity_, 0, false};
  // The pointer hides until the mouse moves again.
  setCursor(Qt::BlankCursor);
  start_frames();
  render();
  controls_task_ = ov_ui::after(kControlsFade, [this] {
    controls_present_ = false;
    render();
  });
}

// The caption holds, then fades, then goes. The later steps reuse channel_task_, so a new look at
// any stage replaces the pending step and starts again from the hold.
void ViewerChrome::show_channel() {
  channel_shown_ = true;
  channel_present_ = true;
  // At full strength at once: a fade that ran out left the caption clear.
  static_cast<QGraphicsOpacityEffect*>(channel_->graphicsEffect())->setOpacity(1);
  channel_task_ = ov_ui::after(kChannelHold, [this] {
    channel_shown_ = false;
    channel_fade_start_ = ov_ui::now();
    start_frames();
    render();
    channel_task_ = ov_ui::after(kChannelFade, [this] {
      channel_present_ = false;
      render();
    });
  });
  render_request_.request();
}

// The 0.25 s here must agree with kChannelFade, after which the caption is hidden. At 0.125 s the
// fraction is 0.5 before easing.
double ViewerChrome::channel_opacity() const {
  if (!channel_present_) return 0;
  if (channel_shown_) return 1;
  return 1 - ease_out(std::clamp((ov_ui::now() - channel_fade_start_) / 0.25, 0.0, 1.0));
}

void ViewerChrome::start_frames() {
  // Both fades share this timer, so a second fade joins a running one. The direct call to
  // animate() applies the first frame without waiting 16 ms.
  if (!frame_.active()) frame_ = ov_ui::every(kFrame, [this] { animate(); });
  animate();
}

void ViewerChrome::animate() {
  const double now = ov_ui::now();
  control_opacity_ = control_fade_.at(now);
  // An opacity of 0 also counts as fading while the bar is present, so its picture is kept until
  // the bar is back at full strength.
  const bool fading = controls_present_ && control_opacity_ < 1;
  if (fading && !bar_->ghost()) {
    // The picture must be taken before set_ghost() hides the keys, or it would show an empty bar.
    bar_picture_ = bar_->grab();
    bar_->set_ghost(true);
  } else if (!fading && bar_->ghost()) {
    bar_->set_ghost(false);
    bar_picture_ = QPixmap();
  }
  static_cast<QGraphicsOpacityEffect*>(channel_->graphicsEffect())->setOpacity(channel_opacity());
  place();
  const bool channel_moving = channel_present_ && !channel_shown_;
  // Stops the timer when neither part is moving. The final opacities have been applied above by
  // then.
  if (control_fade_.done(now) && !channel_moving) frame_.cancel();
  update();
}

void ViewerChrome::render() {
  ++renders_;
  const auto& model = model_host_.model();
  // Looks are counted from 1 for the viewer, so index 0 is channel 1.
  const std::uint64_t number = model.look_index + 1;
  // An index past the end, as with an empty list of looks, gives an empty name and never reaches
  // current_look().
  const std::string name = model.look_index < model.looks.size() ? upper(model.current_look().name) : "";
  const std::pair<std::uint64_t, std::string> key{number, name};
  // The host draws a new raster only when the number or name differs from the last success. On
  // failure the key stays as it was, so the next render tries again and the earlier raster remains
  // in use until then.
  if (channel_key_ != key) {
    auto made = model.host->channel_raster(std::uint32_t(number), name);
    if (made) {
      channel_key_ = key;
      raster_ = std::make_shared<const ov_host::ChannelRaster>(std::move(*made));
    } else {
      std::fprintf(stderr, "orvelune: channel OSD: %s\n", made.error().message.c_str());
    }
  }
  std::optional<std::string> live;
  // Being live is not enough, as the source may be absent; the name is then left out.
  if (model.sources.live.live && model.sources.live.source_a) live = upper(model.sources.live.source_a->name);
  bar_->set(number, name, live, controls_shown_);
  bar_->setVisible(controls_present_);
  // While a live source runs, its size sets the shape of the picture in place of the media's.
  const QRectF picture = picture_rect(QSizeF(size()), model.sources.live.live ? model.sources.live.width : model.media.width,
                                      model.sources.live.live ? model.sources.live.height : model.media.height);
  static_cast<ChannelCaption*>(channel_)->set(raster_, channel_pixel_size(picture.height()), channel_label(number, name));
  channel_->setVisible(channel_present_ && raster_ != nullptr);
  place();
  update();
}

void ViewerChrome::place() {
  // Worked out afresh, because animate() and resizeEvent() come here without a render.
  const QRectF picture = [this] {
    const auto& model = model_host_.model();
    const bool live = model.sources.live.live;
    return picture_rect(QSizeF(size()), live ? model.sources.live.width : model.media.width,
                        live ? model.sources.live.height : model.media.height);
  }();
  // The offsets are shares of the picture, not of the window. For a picture of 1280 by 720 at (0,
  // 60) the caption goes to (89, 117).
  channel_->move(int(picture.x() + picture.width() * 0.07), int(picture.y() + picture.height() * 0.08));
  bar_->adjustSize();
  // The bar sinks 10 px as it fades; its plate sits inside a margin for the
  // shadow.
  const double bottom = kBarBottom - 10 * (1 - control_opacity_);
  // Must equal the bar's kShadow. In a window 720 high with a bar of 92, full strength gives y =
  // 720 - 36 - 92 + 24 = 616, which puts the plate's lower edge 36 px above the bottom. At opacity
  // 0 the bar sits at 626.
  const int margin = 24;
  bar_->move((width() - bar_->width()) / 2, int(height() - bottom - bar_->height() + margin));
}

void ViewerChrome::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ViewerChrome::paintEvent(QPaintEvent*) {
  // The picture is painted only in place of a ghost bar that is still visible. After the fade the
  // bar is hidden, and the kept picture is not drawn.
  if (!bar_->ghost() || !bar_->isVisible() || bar_picture_.isNull()) return;
  QPainter painter(this);
  painter.setOpacity(control_opacity_);
  painter.drawPixmap(bar_->pos(), bar_picture_);
}

// ---- The mode hint ----

ModeHint::ModeHint(QWidget* parent) : QWidget(parent) {
  setObjectName("mode-hint/fade");
  // The hint covers its whole parent, so without this it would take the mouse from everything
  // below it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  plate_ = new HintPlate(this);
  plate_->setObjectName("mode-hint");
  plate_opacity_ = new QGraphicsOpacityEffect(plate_);
  plate_->setGraphicsEffect(plate_opacity_);
  hide();
}

double ModeHint::opacity() const {
  if (!text_) return 0;
  const double p = fade_.at(ov_ui::now());
  // Both fades run from 0 to 1 and the way out is mirrored, so a progress of 0.3 while hiding
  // gives an opacity of 0.7.
  return showing_ ? p : 1 - p;
}

// A new text during a fade starts again from clear and replaces the pending task, so the old
// hint's timer cannot remove the new one early.
void ModeHint::show_text(const QString& text) {
  text_ = text;
  showing_ = true;
  fade_ = Fade{ov_ui::now(), 0.18, 0, 1, true};
  task_ = ov_ui::after(kShownFor, [this] {
    showing_ = false;
    fade_ = Fade{ov_ui::now(), 0.25, 0, 1, false};
    render();
    task_ = ov_ui::after(kFadeOut, [this] {
      // Dropping the text is what makes render() hide the widget and stop the timer.
      text_.reset();
      render();
    });
  });
  render();
}

void ModeHint::render() {
  setVisible(text_.has_value());
  if (!text_) {
    frame_.cancel();
    return;
  }
  // The plate takes its size from the text, so this must come before place_plate() centres it.
  static_cast<HintPlate*>(plate_)->set(*text_);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::StaticText;
  node.label = text_->toStdString();
  node.apply(*plate_, "mode-hint");
  // Filling the parent gives place_plate() the width to centre in, and raise() below puts the hint
  // above its siblings.
  if (parentWidget()) setGeometry(parentWidget()->rect());
  place_plate();
  raise();
  if (!frame_.active()) frame_ = ov_ui::every(kFrame, [this] { animate(); });
  animate();
}

// Centred 18 px below the top of the picture, however the window is sized
// after the hint came.
void ModeHint::place_plate() { plate_->move((width() - plate_->width()) / 2, 18); }

void ModeHint::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_plate();
}

void ModeHint::animate() {
  plate_opacity_->setOpacity(opacity());
  // The timer rests while the hint is simply held; the render() at the start of the fade-out
  // starts it again.
  if (fade_.done(ov_ui::now())) frame_.cancel();
  plate_->update();
}

}  // namespace ov_views::shell::monitor::viewer

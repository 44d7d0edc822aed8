/*
 * Shows the state of a recording or a render as widgets laid over the monitor, and passes clicks
 * on their keys to on_event_. The constructor builds the widget tree once; later passes fill,
 * show, hide and move its parts. A model event runs gather(), which reads the model into state_
 * and decodes the preview, and draw() follows if something visible differs. The refresh timer goes
 * through render(), which draws regardless, because blinking, pulsing and the switch-off move with
 * the clock. In draw(), memory_ must step first: the sounds, the next wait and the time since the
 * outcome depend on it.
 */
#include "ov_views/shell/monitor/recording_overlays.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/monitor/key_feedback.h"

namespace ov_views::shell::monitor::recording {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::paint::hsla;

namespace {

// 1 January 2001 in Unix seconds.
constexpr double kEpoch2001 = 978307200.0;

QColor readout_cyan(double alpha = 1) { return hsla(0.4876, 0.871, 0.69, alpha); }
QColor rec_red(double alpha = 1) { return hsla(0.0079, 1.0, 0.58, alpha); }

// One line of on-screen text: condensed, bold, white over a soft shadow.
DeckText::Props osd(const QString& text, float size, double opacity = 1) {
  // The opacity scales the text's own 0.94 and leaves the shadow at 0.6, so the total line, drawn
  // at 0.7, ends up at 0.658.
  return DeckText::Props{text, DeckFont{size, 700, 70, false}, hsla(0, 0, 1, 0.94 * opacity), 0.08f * size, 1,
                         ov_ui::deck::TextGlow{hsla(0, 0, 0, 0.6), 3}};
}

QString text_of(const std::string& text) { return QString::fromStdString(text); }

// Whether two readings of the model draw the same overlays.
bool same_overlay_state(const OverlayState& a, const OverlayState& b) {
  // Two absent outcomes count as equal. The contents are compared only after both are known to be
  // present, as the dereferences require.
  const bool outcome = a.outcome.has_value() == b.outcome.has_value() &&
                       (!a.outcome || same_outcome(*a.outcome, *b.outcome));
  // The preview is not compared here: gather() clears preview_bytes before state_ is kept, so
  // model_changed() detects a new or dropped picture by other means.
  return outcome && a.recording == b.recording && a.recorded_seconds == b.recorded_seconds && a.phase == b.phase &&
         a.progress == b.progress && a.speed == b.speed && a.preview_time == b.preview_time &&
         a.duration == b.duration && a.window_stalled == b.window_stalled;
}

// The part of `root` with that element id. (The parts have no meta-object of
// their own, so a typed lookup would match any widget.)
template <class T>
T* part(QWidget* root, const char* id) {
  // The cast is unchecked, so T must be the class the constructor gave that id. The root matters
  // too: "monitor/record-indicator" exists under both live_ and info_, and a search from a common
  // ancestor could return the wrong one.
  return static_cast<T*>(root->findChild<QWidget*>(id));
}

// The REC lamp and its word, or the STOP square.
class Indicator : public QWidget {
 public:
  explicit Indicator(QWidget* parent) : QWidget(parent) {
    setObjectName("monitor/record-indicator");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // This spacer has to remain the first layout item, because set() fetches it as itemAt(0). It
    // reserves room for the lamp, which is painted directly and is no widget of its own.
    row->addSpacing(12);
    word_ = new DeckText(this);
    row->addWidget(word_, 0, Qt::AlignVCenter);
  }
  void set(bool stop, double seconds, float size) {
    stop_ = stop;
    size_ = size;
    opacity_ = indicator_opacity(stop, seconds);
    // The lamp follows the text size: 17 gives 10 px and 20 gives 13, while the STOP square stays
    // at 12. The spacer adds 3 px on either side, and paintEvent() repeats the same sizes and the
    // 3 px offset, so the two must change together.
    const int lamp = stop ? 12 : int(size - 7);
    static_cast<QHBoxLayout*>(layout())->itemAt(0)->spacerItem()->changeSize(lamp + 6, lamp);
    layout()->invalidate();
    word_->set(osd(stop ? QStringLiteral("STOP") : QStringLiteral("REC"), size));
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = stop ? "STOP" : "REC";
    node.apply(*this, "monitor/record-indicator");
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double lamp = stop_ ? 12 : size_ - 7;
    const QRectF at(3, (height() - lamp) / 2, lamp, lamp);
    if (stop_) {
      painter.fillRect(at, hsla(0, 0, 1, 0.94));
      return;
    }
    // Set after the STOP branch has returned, so the square stays steady. The blink dims the disc
    // and its glow together, while the word, being a child widget, keeps its full brightness.
    painter.setOpacity(opacity_);
    const auto& glow = ov_ui::deck::paint::soft_shadow(at.size(), 9999, 6, rec_red(0.48), devicePixelRatioF());
    painter.drawImage(at.topLeft() + glow.origin, glow.image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rec_red());
    painter.drawEllipse(at);
  }

 private:
  DeckText* word_;
  bool stop_ = false;
  float size_ = 17;
  double opacity_ = 1;
};

// A card with a wrapped paragraph: the note about the captured window.
class NoteCard : public QWidget {
 public:
  explicit NoteCard(QWidget* parent) : QWidget(parent) {
    text_ = QStringLiteral(
        "The captured window is off screen, so its app has stopped drawing. Keep it on this screen (VIEW covers it "
        "and it keeps playing) or on another display, and use VIEW for full screen instead of the app's own "
        "full-screen mode.");
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = text_.toStdString();
    node.apply(*this, "monitor/window-off-screen");
    // place() raises the card above the deck, so clicks must fall through it to reach a key that
    // it happens to cover.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Laid out for the overlay's width: at most 520 px wide.
  void fit(int available) {
    // The 32 px taken from the width and the 20 px added to the height are the margins
    // paintEvent() uses, 16 at each side and 10 above and below. An available width of 368 wraps
    // the text at 336. The font must match as well, or the measured height no longer fits the
    // drawn lines.
    const int width = std::min(520, available);
    const QFont font = DeckFont{11, 400, 100, false}.font();
    const QRect text = QFontMetrics(font).boundingRect(QRect(0, 0, width - 32, 10000), Qt::TextWordWrap, text_);
    resize(width, text.height() + 20);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hsla(0.0947, 1, 0.56, 0.6), 1));
    painter.setBrush(hsla(0.6333, 0.0909, 0.0825, 0.92));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setPen(hsla(0.5833, 0.1111, 0.91));
    painter.setFont(DeckFont{11, 400, 100, false}.font());
    painter.drawText(rect().adjusted(16, 10, -16, -10), Qt::TextWordWrap, text_);
  }

 private:
  QString text_;
};

// The render's progress in 40 segments.
class ProgressBar : public QWidget {
 public:
  explicit ProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName("monitor/render-progress");
    setFixedHeight(12);
  }
  void set(double progress, double seconds) {
    progress_ = progress;
    seconds_ = seconds;
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = "Render progress";
    node.value = percent_text(progress);
    node.apply(*this, "monitor/render-progress");
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const double gap = 3;
    // Gaps lie only between segments, one fewer than there are segments. With 40 of them, a width
    // of 517 leaves 517 - 117 = 400, so each is 10 px wide and starts 13 px after the one before.
    const double each = (width() - gap * (kSegments - 1)) / kSegments;
    for (int i = 0; i < kSegments; ++i) {
      const Segment s = segment(i, progress_);
      painter.setOpacity(s.pulses ? pulse_opacity(seconds_) : 1);
      const QRectF cell(i * (each + gap), 0, each, height());
      // The halo reaches 1 px beyond the cell and is painted first, so the solid cell covers its
      // middle and a faint rim remains.
      if (s.filled) painter.fillRect(cell.adjusted(-1, -1, 1, 1), readout_cyan(0.27));
      painter.fillRect(cell, readout_cyan(s.filled ? 1 : 0.09));
    }
  }

 private:
  double progress_ = 0;
  double seconds_ = 0;
};

// The panel under the progress: black glass with a faint cyan edge.
class Panel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(readout_cyan(0.18), 1));
    painter.setBrush(hsla(0, 0, 0, 0.62));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
};

// The SAVED card's lamp.
class SavedLamp : public QWidget {
 public:
  explicit SavedLamp(QWidget* parent) : QWidget(parent) { setFixedSize(22, 22); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRectF lamp(5, 5, 12, 12);
    const auto& glow = ov_ui::deck::paint::soft_shadow(lamp.size(), 0, 5, readout_cyan(0.42), devicePixelRatioF());
    painter.drawImage(lamp.topLeft() + glow.origin, glow.image);
    painter.fillRect(lamp, readout_cyan());
  }
};

DeckText* deck_text(QWidget* parent, QLayout* into, Qt::Alignment align = {}) {
  auto* text = new DeckText(parent);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Only a box layout takes the text; with another kind it would be parented but left unplaced.
  // The pointer is returned so that the caller can set the object name that draw() later searches
  // for.
  if (auto* box = dynamic_cast<QBoxLayout*>(into)) box->addWidget(text, 0, align);
  return text;
}

}  // namespace

double wall_seconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kEpoch2001; }

// The render's screen: the preview, or snow, under scan lines, a rolling band
// and a vignette; it shrinks to a line and a dot as the set switches off.
class RecordingOverlays::Screen : public QWidget {
 public:
  explicit Screen(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  // The optional is borrowed, not copied: it is the overlay's preview_ member, which has to stay
  // valid while this widget can paint. The factors and the opacity affect the preview picture
  // alone, not the snow or the effects on top.
  void set(const std::optional<QImage>* preview, SwitchOff factors, double opacity) {
    preview_ = preview;
    factors_ = factors;
    opacity_ = opacity;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setClipRect(rect());
    const double t = wall_seconds();
    // The pointer is null until the first set(), so it is tested before the optional. An empty
    // optional means there is no decoded picture, and snow fills the whole area instead.
    if (preview_ && *preview_) {
      const QSizeF size(width() * factors_.horizontal, height() * factors_.vertical);
      // The remaining margin is split evenly, so the picture collapses towards the centre. At half
      // height in a 400 px tall screen it is 200 px high and starts at y = 100.
      const QRectF at(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
      painter.setOpacity(opacity_);
      painter.drawImage(at, **preview_);
      painter.setOpacity(1);
    } else {
      // Both counts round up so that partial cells at the right and bottom are covered: a width of
      // 100 gives 17 columns, or 102 px, and the clip trims the excess. The index row * columns +
      // column relies on render_snow() filling its result row by row.
      const int columns = (width() + 5) / 6;
      const int rows = (height() + 2) / 3;
      const auto levels = render_snow(t, columns, rows);
      for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
          painter.fillRect(QRect(column * 6, row * 3, 6, 3),
                           QColor(255, 255, 255, levels[std::size_t(row * columns + column)]));
    }
    // Scan lines, every third pixel.
    for (double y = 0; y < height(); y += 3) painter.fillRect(QRectF(0, y, width(), 1.2), QColor(0, 0, 0, 82));
    // The slow band rolling down.
    const double band = 0.22 * height();
    const double top = band_top(t, height());
    // Two gradients meet in the middle, rising from 0 to 13 and falling back, which gives the band
    // soft edges. The 0.22 share of the height must equal the one in band_top(), or the band would
    // appear or vanish while partly in view.
    for (int half = 0; half < 2; ++half) {
      const QRectF part(0, top + half * band / 2, width(), band / 2);
      QLinearGradient fade(part.topLeft(), part.bottomLeft());
      fade.setColorAt(0, QColor(255, 255, 255, half == 0 ? 0 : 13));
      fade.setColorAt(1, QColor(255, 255, 255, half == 0 ? 13 : 0));
      painter.fillRect(part, fade);
    }
    painter.drawImage(rect(), vignette());
  }

 private:
  // Made again only when the size or the scale changes.
  const QImage& vignette() {
    const double scale = devicePixelRatioF();
    // Measured in device pixels, rounded up and at least 1, so that a widget with no area still
    // yields a valid image whose scan lines can be written.
    const QSize pixels(std::max(1, int(std::ceil(width() * scale))), std::max(1, int(std::ceil(height() * scale))));
    if (vignette_.size() == pixels && vignette_scale_ == scale) return vignette_;
    vignette_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    const QPointF centre(width() / 2.0, height() / 2.0);
    for (int y = 0; y < pixels.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(vignette_.scanLine(y));
      for (int x = 0; x < pixels.width(); ++x) {
        // Dividing by the scale turns device pixels back into widget units, so the darkening
        // covers the same area at a scale of 1 or 2. Black needs no premultiplying, as its colour
        // channels are zero at whatever alpha.
        const double dx = x / scale - centre.x();
        const double dy = y / scale - centre.y();
        line[x] = qRgba(0, 0, 0, vignette_alpha(std::hypot(dx, dy)));
      }
    }
    vignette_scale_ = scale;
    return vignette_;
  }

  const std::optional<QImage>* preview_ = nullptr;
  SwitchOff factors_;
  double opacity_ = 0.92;
  QImage vignette_;
  double vignette_scale_ = 0;
};

// The parts are built before the subscription and the first render(), since draw() looks them up
// by id and uses the results without a null check. Whoever renames an id here must rename it in
// draw() too.
RecordingOverlays::RecordingOverlays(model_host::ModelHost& model_host, std::function<void(const DeckEvent&)> on_event,
                                     QWidget* parent, Reader read)
    : QWidget(parent), model_host_(model_host), on_event_(std::move(on_event)), read_(std::move(read)) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Recording";
  node.apply(*this, "monitor/overlays");
  // The overlay starts out letting the mouse through to the monitor below; draw() turns this off
  // for as long as the deck, with its keys, is shown.
  setAttribute(Qt::WA_TransparentForMouseEvents);

  stalled_ = new NoteCard(this);

  live_ = new QWidget(this);
  live_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* live_row = new QHBoxLayout(live_);
  live_row->setContentsMargins(18, 18, 18, 18);
  live_row->setSpacing(12);
  live_row->addWidget(new Indicator(live_), 0, Qt::AlignVCenter);
  deck_text(live_, live_row, Qt::AlignVCenter)->setObjectName("monitor/live-elapsed");
  live_row->addStretch(1);

  deck_ = new QWidget(this);
  deck_->setAutoFillBackground(true);
  QPalette black = deck_->palette();
  black.setColor(QPalette::Window, Qt::black);
  deck_->setPalette(black);
  // Created before info_ and saved_ because later siblings stack higher in Qt, and place() gives
  // the three the same rectangle. The text and the keys therefore lie over the picture.
  screen_ = new Screen(deck_);

  // The information over the screen.
  info_ = new QWidget(deck_);
  auto* column = new QVBoxLayout(info_);
  column->setContentsMargins(22, 22, 22, 22);
  auto* top = new QHBoxLayout;
  top->addWidget(new Indicator(info_));
  top->addStretch(1);
  column->addLayout(top);
  auto* times = new QVBoxLayout;
  times->setSpacing(3);
  deck_text(info_, times, Qt::AlignLeft)->setObjectName("monitor/render-time");
  deck_text(info_, times, Qt::AlignLeft)->setObjectName("monitor/render-total");
  column->addLayout(times);
  column->addStretch(1);
  panel_ = new Panel(info_);
  panel_->setMaximumWidth(560);
  auto* inside = new QVBoxLayout(panel_);
  inside->setContentsMargins(14, 14, 14, 14);
  inside->setSpacing(10);
  inside->addWidget(new ProgressBar(panel_));
  auto* readouts = new QHBoxLayout;
  readouts->setSpacing(18);
  for (const char* id : {"monitor/render-percent", "monitor/render-rate", "monitor/render-left"})
    deck_text(panel_, readouts)->setObjectName(id);
  readouts->addStretch(1);
  auto* cancel = new ov_ui::deck::keys::Key(panel_);
  cancel->setObjectName("monitor/render-cancel");
  readouts->addWidget(cancel);
  inside->addLayout(readouts);
  column->addWidget(panel_);

  // The card that follows a saved render.
  saved_ = new QWidget(deck_);
  auto* card = new QVBoxLayout(saved_);
  card->setSpacing(14);
  card->addStretch(1);
  auto* title = new QHBoxLayout;
  title->setSpacing(10);
  title->addStretch(1);
  title->addWidget(new SavedLamp(saved_), 0, Qt::AlignVCenter);
  deck_text(saved_, title, Qt::AlignVCenter)->setObjectName("monitor/render-saved");
  title->addStretch(1);
  card->addLayout(title);
  deck_text(saved_, card, Qt::AlignHCenter)->setObjectName("monitor/render-file");
  deck_text(saved_, card, Qt::AlignHCenter)->setObjectName("monitor/render-detail");
  auto* keys = new QHBoxLayout;
  keys->setSpacing(8);
  keys->addStretch(1);
  for (const char* id : {"monitor/render-show", "monitor/render-done"}) {
    auto* key = new ov_ui::deck::keys::Key(saved_);
    key->setObjectName(id);
    keys->addWidget(key);
  }
  keys->addStretch(1);
  card->addLayout(keys);
  card->addStretch(1);

  subscription_ = model_host_.subscribe([this](const model_host::ModelEvent&) { model_changed(); });
  render();
}

RecordingOverlays::~RecordingOverlays() = default;

// A running render takes precedence over a notice, so one left from an earlier render stays out of
// the state until the new run ends. Neither of them leaves the phase at its default.
OverlayState read_overlay_state(const model_host::ModelHost& model_host) {
  const auto& model = model_host.model();
  const auto& presentation = model.services.export_presentation;
  OverlayState state;
  state.recording = model.sources.recording.recording;
  state.recorded_seconds = model.sources.recording.seconds;
  state.window_stalled = model.sources.live.window_stalled;
  if (model.services.export_running) {
    state.phase = RenderPhase::Running;
    state.progress = model.services.export_progress;
    // The speed stays absent unless it is positive, which lets draw() hide the rate readout rather
    // than show zero.
    if (presentation.frames_per_second > 0) state.speed = presentation.frames_per_second;
  } else if (presentation.notice) {
    state.phase = RenderPhase::Finished;
    state.progress = model.services.export_progress;
    Outcome outcome;
    // Only a Rendered notice supplies a file. Other kinds still produce an outcome, but an empty
    // one, and draw() takes the missing file as the cue for STOP.
    if (presentation.notice->kind == ov_model::model::ExportNotice::Kind::Rendered) {
      outcome.file = presentation.notice->path;
      outcome.drawn_smaller = presentation.notice->drawn_smaller;
    }
    state.outcome = outcome;
  }
  state.preview_time = presentation.preview_time;
  state.duration = presentation.duration;
  // This points into the model itself and is good only until the model changes; gather() uses it
  // at once and then drops it.
  if (presentation.preview) state.preview_bytes = &*presentation.preview;
  return state;
}

void RecordingOverlays::gather() {
  state_ = read_(model_host_);
  // The preview decodes once per distinct picture.
  const auto* bytes = state_.preview_bytes;
  // Cleared so that state_, which outlives this call, keeps no pointer into the model. The local
  // copy of the pointer serves the rest of the function.
  state_.preview_bytes = nullptr;
  if (!bytes) {
    preview_bytes_.reset();
    preview_.reset();
  } else if (preview_bytes_ != *bytes) {
    preview_bytes_ = *bytes;
    // Counted even when decoding fails. The bytes are remembered first, so a picture that cannot
    // be decoded is tried once, shows as snow, and is not tried again until different bytes
    // arrive.
    ++decodes_;
    QImage image = QImage::fromData(bytes->data(), int(bytes->size()));
    if (image.isNull()) preview_.reset();
    else preview_ = image.convertToFormat(QImage::Format_RGBA8888);
  }
}

void RecordingOverlays::model_changed() {
  // Most model events concern nothing shown here; what moves with time
  // redraws on its own timer.
  const OverlayState before = state_;
  const bool had_preview = preview_bytes_.has_value();
  const std::size_t decodes = decodes_;
  gather();
  // The decode count reveals a changed picture, and had_preview reveals one that went away, which
  // decodes nothing. The theme is compared as well, because a new one calls for a redraw even
  // though the model state is the same.
  if (drawn_finish_ == ov_ui::deck::Theme::current() && same_overlay_state(before, state_) &&
      had_preview == preview_bytes_.has_value() && decodes == decodes_)
    return;
  draw();
}

void RecordingOverlays::render() {
  gather();
  draw();
}

void RecordingOverlays::draw() {
  ++draws_;
  drawn_finish_ = ov_ui::deck::Theme::current();
  const double now = ov_ui::now();
  const OverlayInput input{state_.recording, state_.phase, state_.outcome, now};
  // step() comes before refresh() and since_outcome(), as it records the moment an outcome first
  // appears. Asked earlier, they would answer from the previous pass, and the switch-off would
  // start without its fast refresh.
  for (const auto sound : memory_.step(input)) model_host_.recording_feedback(sound);
  if (const auto wait = memory_.refresh(input)) {
    // A pending wait is left to run out. Restarting it on each draw would let a steady stream of
    // model events keep pushing the next timed redraw away.
    if (!refresh_.active())
      refresh_ = ov_ui::after(*wait, [this] {
        // The handle is cleared before render(), so that the draw() inside it finds no active
        // timer and can arm the next one. This is what keeps the animation going from frame to
        // frame.
        refresh_ = {};
        render();
      });
  } else {
    refresh_.cancel();
  }

  const double wall = wall_seconds();
  stalled_->setVisible(state_.window_stalled);
  // A render takes over the whole overlay, so the live row hides while one runs or its outcome is
  // on show, even if recording goes on. OverlayMemory::step() applies the same condition to the
  // sounds.
  const bool live = state_.recording && state_.phase == RenderPhase::None;
  live_->setVisible(live);
  if (live) {
    part<Indicator>(live_, "monitor/record-indicator")->set(false, wall, 17);
    part<DeckText>(live_, "monitor/live-elapsed")->set(osd(text_of(duration_text(state_.recorded_seconds)), 17));
  }

  deck_->setVisible(deck_shown());
  setAttribute(Qt::WA_TransparentForMouseEvents, !deck_shown());
  if (deck_shown()) {
    const bool with_file = state_.outcome && state_.outcome->file;
    const bool without_file = state_.outcome && !state_.outcome->file;
    const double t = memory_.since_outcome(now);
    // A saved render counts as complete whatever progress the model last reported. The clamp keeps
    // the bar and the readouts within 0 to 1 in the other cases.
    const double p = std::clamp(state_.phase == RenderPhase::Finished && with_file ? 1.0 : state_.progress, 0.0, 1.0);
    // With a file, the screen gives way to the saved card once kSwitchOff has passed; both tests
    // use the same t, so exactly one of them is visible. Without a file the screen stays, dimmed
    // to 0.55, under the STOP sign.
    const bool screen = !with_file || t < kSwitchOff;
    screen_->setVisible(screen);
    screen_->set(&preview_, with_file ? switch_off(t) : SwitchOff{}, without_file ? 0.55 : 0.92);
    // The information goes as soon as the picture starts to collapse. At t = 0 it is still there;
    // a frame some 33 ms later is past 0.01 and hides it.
    info_->setVisible(!with_file || t < 0.01);
    part<Indicator>(info_, "monitor/record-indicator")->set(without_file, wall, 20);
    part<DeckText>(info_, "monitor/render-time")->set(osd(text_of(duration_text(state_.preview_time)), 20));
    auto* total = part<DeckText>(info_, "monitor/render-total");
    total->setVisible(state_.duration > 0);
    total->set(osd(text_of("of " + duration_text(state_.duration)), 10, 0.7));
    panel_->setVisible(!without_file);
    part<ProgressBar>(panel_, "monitor/render-progress")->set(p, wall);
    const auto readout = [this](const char* id, const std::optional<std::string>& text) {
      auto* shown = part<DeckText>(panel_, id);
      // Absent text hides the readout, and the row closes up around it. The empty string set
      // beneath is then not seen.
      shown->setVisible(text.has_value());
      shown->set(DeckText::Props{text_of(text.value_or("")), DeckFont{11, 600, 70, false}, readout_cyan(), 0.5f, 1,
                                 std::nullopt});
    };
    readout("monitor/render-percent", percent_text(p));
    readout("monitor/render-rate", state_.speed ? std::optional(rate_text(*state_.speed)) : std::nullopt);
    // Counted from the first draw that found the render running, not from a time in the model, and
    // zero if no such draw has happened.
    const double elapsed = memory_.render_start() ? now - *memory_.render_start() : 0;
    const auto left = time_left(elapsed, p);
    readout("monitor/render-left", left ? std::optional(duration_text(*left) + " LEFT") : std::nullopt);
    const auto key = [this](QWidget* parent, const char* id, const char* label, DeckEvent event) {
      ov_ui::deck::keys::Key::Props props;
      props.id = id;
      props.label = QString::fromUtf8(label);
      props.on_feedback = key_feedback(model_host_);
      // The event is captured by value because the handler outlives this draw. The keys are set
      // again on each pass that shows them, so SHOW IN FOLDER carries the path of the current
      // outcome.
      props.on_click = [this, event] {
        if (on_event_) on_event_(event);
      };
      part<ov_ui::deck::keys::Key>(parent, id)->set(std::move(props));
    };
    key(panel_, "monitor/render-cancel", "CANCEL", DeckEvent{DeckEvent::Kind::Cancel, {}});

    saved_->setVisible(with_file && t >= kSwitchOff);
    if (with_file) {
      part<DeckText>(saved_, "monitor/render-saved")->set(DeckText::Props{
          QStringLiteral("SAVED"), DeckFont{30, 600, 70, false}, readout_cyan(), 1.5f, 1, std::nullopt});
      const std::string name = state_.outcome->file->filename().string();
      auto* file = part<DeckText>(saved_, "monitor/render-file");
      file->setMaximumWidth(420);
      file->set(DeckText::Props{QString::fromUtf8(name.data(), qsizetype(name.size())), DeckFont{11, 400, 100, false},
                                hsla(0.6, 0.07, 0.645), 0, 0.6f, std::nullopt});
      auto* detail = part<DeckText>(saved_, "monitor/render-detail");
      detail->setVisible(state_.outcome->drawn_smaller);
      detail->set(DeckText::Props{QString::fromUtf8(ov_model::model::kDrawnSmallerText),
                                  DeckFont{11, 400, 100, false}, hsla(0.6, 0.07, 0.645), 0, 0.6f, std::nullopt});
      key(saved_, "monitor/render-show", "SHOW IN FOLDER",
          DeckEvent{DeckEvent::Kind::Reveal, state_.outcome->file->string()});
      key(saved_, "monitor/render-done", "DONE", DeckEvent{DeckEvent::Kind::Done, {}});
    }
  }
  place();
  update();
}

// Called from draw() as well as on a resize, since new text alters the height that live_ asks for
// even when the overlay keeps its size.
void RecordingOverlays::place() {
  stalled_->setVisible(state_.window_stalled);
  static_cast<NoteCard*>(stalled_)->fit(width() - 32);
  stalled_->move((width() - stalled_->width()) / 2, 40);
  live_->setGeometry(0, 0, width(), live_->sizeHint().height());
  deck_->setGeometry(rect());
  screen_->setGeometry(deck_->rect());
  info_->setGeometry(deck_->rect());
  saved_->setGeometry(deck_->rect());
  // The note was created first and so would sit beneath the deck; raising it keeps it readable
  // during a render.
  stalled_->raise();
}

void RecordingOverlays::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// The container paints nothing itself, so the monitor shows through wherever no child draws.
void RecordingOverlays::paintEvent(QPaintEvent*) {}

}  // namespace ov_views::shell::monitor::recording

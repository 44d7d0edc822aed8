// The clock readouts: the current time, the scrub bar with its ticks and
// playhead, and the duration; the readouts that do not fit the width drop
// out, the time before the duration.
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/monitor/transport.h"
#include "ov_views/shell/monitor/transport_deck.h"

namespace ov_views::shell::monitor::transport {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
namespace changes = ov_model::changes;
using ov_ui::deck::lights::VfdText;

// A time code in a small glass window.
class Counter : public QWidget {
 public:
  static constexpr int kPadding = 8;
  Counter(const char* id, QWidget* parent) : QWidget(parent), id_(id) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    glass_ = new ov_ui::deck::surfaces::SmokedGlass(ov_ui::deck::surfaces::SmokedGlass::Props{3, false}, this);
    glass_->setFixedHeight(24);
    row->addWidget(glass_);
    auto* inside = new QHBoxLayout(glass_);
    const int inset = kPadding + ov_ui::deck::surfaces::SmokedGlass::kLipMargin;
    inside->setContentsMargins(inset, 0, inset, 0);
    text_ = new VfdText({}, glass_);
    inside->addWidget(text_, 0, Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void set(const QString& text, bool lit) {
    text_->set(VfdText::Props{text, 15, 0.7f, 600, lit, true});
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = text.toStdString();
    node.apply(*this, id_);
  }
  // The width the counter takes at its text's natural width.
  int natural_width() const {
    return int(std::ceil(text_->natural_width())) + 4 + 2 * (kPadding + ov_ui::deck::surfaces::SmokedGlass::kLipMargin);
  }

 private:
  const char* id_;
  ov_ui::deck::surfaces::SmokedGlass* glass_;
  VfdText* text_;
};

// The bar under the pointer: ticks, the progress fill and the playhead.
class ScrubBar : public QWidget {
 public:
  static constexpr double kPlayheadWidth = 2;
  ScrubBar(ClockReadouts& readouts, std::shared_ptr<std::optional<QRectF>> bounds, QWidget* parent)
      : QWidget(parent), readouts_(readouts), bounds_(std::move(bounds)) {
    setMinimumWidth(int(kScrubLeastWidth));
    setFixedHeight(22);
    setCursor(Qt::PointingHandCursor);
    // A move without the button ends a scrub whose release went elsewhere.
    setMouseTracking(true);
    // Reached by Tab like every adjustable control; the deck's arrows step
    // it a frame.
    setFocusPolicy(Qt::TabFocus);
    // A screen reader's time is a scrub that ends there at once.
    set_value_ = ov_ui::a11y::on_set_value(*this, [this](double seconds) { readouts_.scrub_to(seconds); });
  }
  void set(double progress, Ticks ticks, double duration, const std::string& now, double time, double frame_rate) {
    const bool moved_only = ticks.step == ticks_.step && ticks.count == ticks_.count && duration == duration_;
    const double before = progress_;
    progress_ = progress;
    ticks_ = ticks;
    duration_ = duration;
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Slider;
    node.label = "Movie playhead";
    node.value = now;
    // In seconds, a frame a step; no range without a movie.
    if (duration > 0) node.range = ov_ui::a11y::A11yRange{time, 0, duration, frame_rate > 0 ? 1 / frame_rate : 0};
    node.apply(*this, "transport/scrub");
    if (!moved_only) return update();
    if (progress == before) return;
    // Sixty times a second while a movie plays: only the stretch the fill's
    // end and the playhead crossed is painted again, since each paint of the
    // whole rounded bar waited for the toolkit's fill threads, which lose
    // their cores to the software device's.
    const double w = width();
    const double from = std::min(before, progress) * w;
    const double to = std::max(before, progress) * w + kPlayheadWidth;
    update(QRectF(from - 1, 0, to - from + 2, height()).toAlignedRect());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    *bounds_ = QRectF(mapTo(window(), QPoint(0, 0)), QSizeF(size()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    painter.setPen(QPen(QColor(0, 0, 0, 204), 1));
    painter.setBrush(QColor(0x09, 0x09, 0x0B));
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(Qt::NoPen);
    const double w = area.width();
    if (duration_ > 0) {
      for (std::int64_t k = 1; k < ticks_.count; ++k)
        painter.fillRect(QRectF(double(k) * ticks_.step / duration_ * w, area.height() - 4, 1, 3),
                         QColor(255, 255, 255, 38));
    }
    const QColor cyan(0x6B, 0xF5, 0xEB);
    QColor fill = cyan;
    fill.setAlphaF(0.25f);
    painter.fillRect(QRectF(0, 9, progress_ * w, 4), fill);
    painter.fillRect(QRectF(progress_ * w, 2, kPlayheadWidth, 18), cyan);
    if (ov_ui::focus_visible(this)) ov_ui::deck::paint_focus_ring(painter, area, 3);
  }
  void focusInEvent(QFocusEvent* event) override {
    update();
    QWidget::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    update();
    QWidget::focusOutEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return event->ignore();
    readouts_.begin_scrub(window_x(*event));
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!readouts_.scrubbing()) return;
    if (event->buttons() & Qt::LeftButton) readouts_.scrub(window_x(*event));
    else readouts_.end_scrub();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) readouts_.end_scrub();
  }

 private:
  double window_x(const QMouseEvent& event) const { return mapTo(window(), QPointF(event.position())).x(); }

  ClockReadouts& readouts_;
  ov_ui::Subscription set_value_;
  std::shared_ptr<std::optional<QRectF>> bounds_;
  double progress_ = 0;
  Ticks ticks_;
  double duration_ = 0;
};

ClockReadouts::ClockReadouts(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent)
    : QWidget(parent), model_host_(std::move(model_host)), render_request_([this] { render(); }) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Clock readouts";
  node.apply(*this, "transport/readouts");
  setMinimumWidth(90);
  setFixedHeight(24);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  time_ = new Counter("transport/time", this);
  time_->setFixedWidth(int(kTimeReadoutWidth));
  bar_ = new ScrubBar(*this, scrub_bounds_, this);
  duration_readout_ = new Counter("transport/duration", this);
  row->addWidget(time_);
  row->addWidget(bar_, 1, Qt::AlignVCenter);
  row->addWidget(duration_readout_);
  subscription_ = model_host_->subscribe([this](const model_host::ModelEvent& event) {
    const auto* changed = std::get_if<model_host::event::Changed>(&event);
    if (changed && (changed->bit & (changes::TRANSPORT | changes::MEDIA))) render_request_.request();
  });
  render();
}

ClockReadouts::~ClockReadouts() {
  if (scrubbing_) send(intent::Perform{pi::EndScrub{false}});
}

void ClockReadouts::render() {
  const auto& model = model_host_->model();
  std::optional<ov_host::TransportState> asked;
  if (!(model.transport && model.transport->seeking) && model.host) {
    if (auto answer = model.host->transport_state(); answer) asked = *answer;
  }
  const ov_host::TransportState state = shown_transport(model.transport, asked);
  duration_ = model.transport ? state.duration : 0;
  if (state.playing)
    next_frame_ = ov_ui::after(std::chrono::milliseconds(16), [this] { render_request_.request(); });
  else
    next_frame_.cancel();

  const QString now = QString::fromStdString(time_code(state.time, state.frame_rate));
  const QString total = QString::fromStdString(time_code(state.duration, state.frame_rate));
  time_->set(now, true);
  duration_readout_->set(total, false);
  bar_->set(progress(state.time, state.duration), ticks(state.duration), state.duration, now.toStdString(), state.time,
            state.frame_rate);
  place();
}

void ClockReadouts::place() {
  // The natural width follows the text alone, shown or not.
  const int duration_width = duration_readout_->natural_width();
  const ReadoutsFit fit = readouts_fit(float(width()), float(duration_width));
  time_->setVisible(fit.time);
  duration_readout_->setVisible(fit.duration);
  if (fit.duration) duration_readout_->setFixedWidth(duration_width);
}

void ClockReadouts::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ClockReadouts::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window that stops being active ends the gesture: its release would
  // never come here.
  if (watched_window_ != window()) {
    if (watched_window_) watched_window_->removeEventFilter(this);
    watched_window_ = window();
    watched_window_->installEventFilter(this);
  }
}

bool ClockReadouts::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_ && event->type() == QEvent::WindowDeactivate) end_scrub();
  return QWidget::eventFilter(watched, event);
}

void ClockReadouts::begin_scrub(double window_x) {
  scrubbing_ = true;
  send(intent::Perform{pi::BeginScrub{}});
  scrub(window_x);
}

void ClockReadouts::scrub(double window_x) {
  if (!*scrub_bounds_) return;
  const QRectF& bar = **scrub_bounds_;
  const double duration = model_host_->model().transport ? duration_ : 0;
  send(intent::Seek{scrub_target(window_x, bar.left(), bar.width(), duration)});
  render_request_.request();
}

void ClockReadouts::scrub_to(double seconds) {
  if (scrubbing_ || std::isnan(seconds) || !(model_host_->model().transport && duration_ > 0)) return;
  send(intent::Perform{pi::BeginScrub{}});
  send(intent::Seek{std::clamp(seconds, 0.0, duration_)});
  send(intent::Perform{pi::EndScrub{false}});
  render_request_.request();
}

void ClockReadouts::end_scrub() {
  if (!scrubbing_) return;
  scrubbing_ = false;
  send(intent::Perform{pi::EndScrub{false}});
  render_request_.request();
}

void ClockReadouts::send(ov_model::Intent intent) {
  // Under a dialog the gesture still ends here; the model hears nothing.
  if (model_host_->modal_up() || model_host_->shut_down()) return;
  model_host_->dispatch_system(std::move(intent));
}

}  // namespace ov_views::shell::monitor::transport

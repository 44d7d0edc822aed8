/*
 * Paints a field of specks behind a blinking title and one line of text, which is the model's
 * problem or else a hint. Specks and blinking depend only on the seconds since the widget was
 * made, so a frozen clock gives one fixed picture. Each paint while visible arms one timer, whose
 * render() asks for the next paint; hiding the widget lets that chain end, and the paint on
 * showing it starts it again.
 */
#include "ov_views/shell/monitor/no_signal.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/paint.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::monitor::no_signal {

namespace {

// Knuth's MMIX generator: cheap, and the same specks for the same instant.
constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
constexpr std::uint64_t kIncrement = 1442695040888963407ull;
// Dividing the upper 32 bits by this gives a position from 0 up to, but not reaching, 1.
constexpr double kTwoTo32 = 4294967296.0;

}  // namespace

std::vector<Dot> snow(double t, bool frozen) {
  std::vector<Dot> dots;
  dots.reserve(kDots);
  if (frozen) {
    // The pattern follows from the index alone: speck 20 is 1 wide (20 % 5 + 1) and has opacity
    // 0.09 (20 % 14 is 6).
    for (std::size_t i = 0; i < kDots; ++i)
      dots.push_back(Dot{double((73 * i) % kDots) / double(kDots), double((137 * i) % kDots) / double(kDots),
                         double(i % 5 + 1), double(i % 14) / 100 + 0.03});
    return dots;
  }
  // The seed changes 20 times a second, in step with the 50 ms redraw: 0.12 s and 0.14 s both give
  // 2 and so the same field.
  std::uint64_t s = std::uint64_t(std::max(0.0, std::floor(t * 20)));
  for (std::size_t i = 0; i < kDots; ++i) {
    // Two steps for each speck, one for x and one for y. Positions use the high half because the
    // low bits of such a generator repeat after short periods; the overflow wraps by design of
    // unsigned arithmetic.
    const std::uint64_t a = s * kMultiplier + kIncrement;
    s = a * kMultiplier + kIncrement;
    dots.push_back(Dot{double(a >> 32) / kTwoTo32, double(s >> 32) / kTwoTo32, double(s % 5 + 1),
                       std::min(double(s % 14) / 100 + 0.03, 1.0)});
  }
  return dots;
}

// Lit and dark for 0.625 s in turn: 0.5 s gives 0.8, floor 0, lit; 0.7 s gives 1.12, floor 1,
// dark.
bool title_lit(double t, bool frozen) { return frozen || std::int64_t(std::floor(1.6 * t)) % 2 == 0; }

bool clock_frozen() {
  // Without an application object there are no arguments to read, and the answer is false.
  return QCoreApplication::instance() && QCoreApplication::arguments().contains(QStringLiteral("--freeze-clock"));
}

NoSignal::NoSignal(std::shared_ptr<model_host::ModelHost> model_host, bool frozen, QWidget* parent)
    : QWidget(parent), model_host_(std::move(model_host)), frozen_(frozen), created_at_(ov_ui::now()) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "No signal";
  node.apply(*this, "monitor/no-signal");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(12);
  column->addStretch(1);
  title_ = new ov_ui::deck::lights::VfdText({}, this);
  title_->setObjectName("monitor/no-signal/title");
  line_ = new ov_ui::deck::DeckText(this);
  column->addWidget(title_, 0, Qt::AlignHCenter);
  column->addWidget(line_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  subscription_ = model_host_->subscribe([this](const model_host::ModelEvent& event) {
    if (std::holds_alternative<model_host::event::Changed>(event)) render();
  });
  render();
}

NoSignal::~NoSignal() = default;

// Not below zero, even if the scheduler's time were to lie before the creation.
double NoSignal::clock() const { return frozen_ ? 0 : std::max(0.0, ov_ui::now() - created_at_); }

void NoSignal::render() {
  const auto& problem = model_host_->model().status.problem;
  const double t = clock();
  title_->set(ov_ui::deck::lights::VfdText::Props{problem ? QStringLiteral("SIGNAL FAULT") : QStringLiteral("NO SIGNAL"),
                                                  44, 1, 700, title_lit(t, frozen_), true});
  const QString line = problem ? QString::fromStdString(*problem)
                               : QStringLiteral("Drop an image, movie or look JSON here. Ctrl+O opens media.");
  line_->set(ov_ui::deck::DeckText::Props{line, ov_ui::deck::DeckFont{12, 400, 100, false},
                                          ov_ui::deck::paint::hsla(0.6, 0.0704, 0.645), 0, 1, std::nullopt});
  // Only schedules a paint, so render() and paintEvent() do not call each other directly.
  update();
}

void NoSignal::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ov_ui::deck::paint::hsla(0.6333, 0.0909, 0.0825));
  QColor speck = ov_ui::deck::paint::hsla(0.5833, 0.1111, 0.91);
  const double w = width();
  const double h = height();
  for (const Dot& dot : snow(clock(), frozen_)) {
    speck.setAlphaF(float(dot.opacity));
    // Positions scale with the widget, while a speck's size stays in pixels.
    painter.fillRect(QRectF(dot.x * w, dot.y * h, dot.width, 1.5), speck);
  }
  // The next frame of snow, while the card is shown; the task dies with it.
  if (!frozen_ && isVisible() && !redraw_.active())
    redraw_ = ov_ui::after(std::chrono::milliseconds(50), [this] {
      // Emptied first, so that the paint render() asks for finds no active task and arms the next
      // one.
      redraw_ = {};
      render();
    });
}

}  // namespace ov_views::shell::monitor::no_signal

/*
 * Fits text and widgets into a limited width. The cutting functions shorten a string until a
 * caller's test accepts it, and FittedText runs them on its whole text at every resize.
 * HorizontalFit picks the first of several widgets that fits, and falls back to the last.
 */
#include "fitting.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace ov_views::shell::monitor::fitting {
namespace {

const QString kEllipsis = QStringLiteral("…");

// Splits by grapheme, so a cut never parts a letter from its accent or breaks a surrogate pair.
std::vector<QString> clusters(const QString& text) {
  std::vector<QString> out;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
    if (next > start) out.push_back(text.mid(start, next - start));
    start = next;
  }
  return out;
}

QString joined(const std::vector<QString>& parts, std::size_t from, std::size_t to) {
  QString text;
  for (std::size_t i = from; i < to; ++i) text += parts[i];
  return text;
}

}  // namespace

QString cut_tail(const QString& text, const Fits& fits) {
  if (fits(text)) return text;
  const auto parts = clusters(text);
  // Drops one cluster at a time from the end: "Look" tries "Loo…", "Lo…", "L…" and at last "…"
  // alone. If even that does not fit, the result is empty.
  for (std::size_t n = parts.size(); n-- > 0;) {
    const QString candidate = joined(parts, 0, n) + kEllipsis;
    if (fits(candidate)) return candidate;
  }
  return {};
}

QString cut_middle(const QString& name, const Fits& fits) {
  if (fits(name)) return name;
  const auto parts = clusters(name);
  if (parts.size() < 3) return {};
  // The head gets the odd cluster: seven clusters try 3 and 3, then 3 and 2, down to 1 and 1.
  // Fewer than three cannot keep both ends and still lose something, hence the empty result above.
  for (std::size_t n = parts.size() - 1; n >= 2; --n) {
    const std::size_t head = (n + 1) / 2;
    const std::size_t tail = n / 2;
    const QString candidate = joined(parts, 0, head) + kEllipsis + joined(parts, parts.size() - tail, parts.size());
    if (fits(candidate)) return candidate;
  }
  return {};
}

FittedText::FittedText(Cut cut, QWidget* parent) : DeckText(parent), cut_(cut) {}

void FittedText::set_text(Props props, float scale) {
  // Copied before props is moved from; whole_ stays uncut, so the text can grow back when there is
  // room.
  whole_ = props.text;
  scale_ = scale;
  props_ = std::move(props);
  updateGeometry();
  cut();
}

// Measures the whole text and not the cut one, or a shortened label would never ask for its width
// back.
QSize FittedText::sizeHint() const {
  const float natural = ov_ui::deck::deck_text_width(whole_, props_.font, props_.tracking);
  return {int(std::ceil(natural * scale_)), DeckText::sizeHint().height()};
}

QSize FittedText::minimumSizeHint() const { return {0, DeckText::sizeHint().height()}; }

void FittedText::resizeEvent(QResizeEvent* event) {
  DeckText::resizeEvent(event);
  cut();
}

void FittedText::cut() {
  const float room = float(width());
  // The width is measured unscaled and then scaled, as in sizeHint(), so a label given its hinted
  // width is not cut.
  const auto fits = [&](const QString& text) {
    return ov_ui::deck::deck_text_width(text, props_.font, props_.tracking) * scale_ <= room;
  };
  Props shown = props_;
  if (cut_ == Cut::Middle)
    shown.text = room < 60 ? QString() : cut_middle(whole_, fits);
  else
    shown.text = cut_tail(whole_, fits);
  set(std::move(shown));
}

namespace {

int natural_width(const QWidget& widget) { return std::max(widget.sizeHint().width(), widget.minimumWidth()); }

}  // namespace

HorizontalFit::HorizontalFit(QWidget* parent) : QWidget(parent) {}

// Order is preference: list the fullest widget first and the smallest last.
void HorizontalFit::set_alternatives(std::vector<QWidget*> alternatives) {
  alternatives_ = std::move(alternatives);
  for (QWidget* each : alternatives_) each->setParent(this);
  refit();
}

QSize HorizontalFit::sizeHint() const {
  return alternatives_.empty() ? QSize() : alternatives_.front()->sizeHint();
}

QSize HorizontalFit::minimumSizeHint() const { return {0, sizeHint().height()}; }

void HorizontalFit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refit();
}

void HorizontalFit::refit() {
  if (alternatives_.empty()) return;
  const int room = width();
  chosen_ = alternatives_.back();
  for (QWidget* each : alternatives_) {
    if (natural_width(*each) <= room) {
      chosen_ = each;
      break;
    }
  }
  for (QWidget* each : alternatives_) each->setVisible(each == chosen_);
  int shown = room;
  // When even the last does not fit, it keeps its minimum width and is centred over the edges:
  // with room for 100 and a minimum of 140, it starts at -20 and loses 20 on each side.
  if (natural_width(*chosen_) > room)
    shown = std::max({room, chosen_->minimumSizeHint().width(), chosen_->minimumWidth()});
  chosen_->setGeometry((room - shown) / 2, 0, shown, height());
  if (on_chosen_) on_chosen_(chosen_);
}

}  // namespace ov_views::shell::monitor::fitting

/*
 * Widgets that adapt what they show to the width their layout gives them. FittedText keeps the
 * whole text apart from the cut one it shows: the size hint comes from the whole, and a new text
 * or a resize cuts it again through the functions of fitting. HorizontalFit holds alternative
 * arrangements as its children, measures them afresh at each refit and shows the one
 * horizontal_fit picks.
 */
#include "ov_views/shell/monitor/fitted_labels.h"

#include <QLayout>
#include <algorithm>
#include <cmath>

#include "ov_views/shell/monitor/fitting.h"

namespace ov_views::shell::monitor::fitting {

FittedText::FittedText(Cut cut, QWidget* parent) : DeckText(parent), cut_(cut) {}

void FittedText::set_text(Props props, float scale) {
  // A view's render at every refresh gives the same text: nothing to cut.
  if (has_text_ && props == props_ && scale == scale_) return;
  has_text_ = true;
  // Copied before props is moved from, and stored with the scale and props before cut(), which
  // reads all three.
  whole_ = props.text;
  scale_ = scale;
  props_ = std::move(props);
  updateGeometry();
  cut();
}

// Caps only the width asked for. The text is not cut here; a width the layout changes in answer
// arrives through resizeEvent.
void FittedText::set_most_asked(int width) {
  if (width == most_asked_) return;
  most_asked_ = width;
  updateGeometry();
}

// Asks for the whole text's width, not the cut one's; otherwise a label once cut would go on
// asking for its cut width and not grow back. Rounded up, so 80.3 asks for 81 and the text is not
// cut for a fraction of a pixel.
QSize FittedText::sizeHint() const {
  const float natural = ov_ui::deck::deck_text_width(whole_, props_.font, props_.tracking);
  return {std::min(int(std::ceil(natural * scale_)), most_asked_), DeckText::sizeHint().height()};
}

QSize FittedText::minimumSizeHint() const { return {0, DeckText::sizeHint().height()}; }

void FittedText::resizeEvent(QResizeEvent* event) {
  DeckText::resizeEvent(event);
  cut();
}

void FittedText::cut() {
  const Measure measure = [this](const std::string& text) {
    return ov_ui::deck::deck_text_width(QString::fromStdString(text), props_.font, props_.tracking);
  };
  const std::string whole = whole_.toStdString();
  const float room = float(width());
  // Only this copy is shortened. props_ keeps the whole text, which set_text compares with the
  // next one.
  Props shown = props_;
  shown.text = QString::fromStdString(cut_ == Cut::Middle ? middle_name(whole, room, measure)
                                                          : tail_text(whole, scale_, room, measure));
  set(std::move(shown));
}

namespace {

// Qt drops the layout requests of hidden widgets, so an arrangement that is
// not shown keeps the sizes its contents had when it last showed; the one
// shown has its request still queued when its contents have just changed.
// Each is measured afresh.
void forget_sizes(QWidget& arrangement) {
  for (QWidget* each : arrangement.findChildren<QWidget*>()) each->updateGeometry();
  for (QLayout* layout : arrangement.findChildren<QLayout*>()) layout->invalidate();
  arrangement.updateGeometry();
}

// A minimum set on the widget itself may exceed its hint, so the larger of the two counts.
float natural_width(const QWidget& widget) {
  return float(std::max(widget.sizeHint().width(), widget.minimumWidth()));
}

}  // namespace

HorizontalFit::HorizontalFit(QWidget* parent) : QWidget(parent) {}

void HorizontalFit::set_alternatives(std::vector<QWidget*> alternatives) {
  alternatives_ = std::move(alternatives);
  for (QWidget* each : alternatives_) each->setParent(this);
  refit();
}

// The first alternative's hint, whichever is shown, so the preferred one can return when there is
// room.
QSize HorizontalFit::sizeHint() const {
  return alternatives_.empty() ? QSize() : alternatives_.front()->sizeHint();
}

QSize HorizontalFit::minimumSizeHint() const { return {0, sizeHint().height()}; }

void HorizontalFit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refit();
}

void HorizontalFit::refit() {
  std::vector<float> widths;
  for (QWidget* each : alternatives_) {
    forget_sizes(*each);
    widths.push_back(natural_width(*each));
  }
  if (widths.empty()) return;
  const QWidget& last = *alternatives_.back();
  const float last_min = float(std::max(last.minimumSizeHint().width(), last.minimumWidth()));
  // horizontal_fit gives no choice only for an empty list, which has returned above, so the result
  // can be dereferenced.
  const auto choice = horizontal_fit(widths, float(width()), last_min);
  chosen_ = alternatives_[choice->index];
  for (QWidget* each : alternatives_) each->setVisible(each == chosen_);
  // The offset is negative when even the last alternative's minimum is wider than this widget: 100
  // wide with a minimum of 140 places it at -20, losing 20 on either side.
  chosen_->setGeometry(int(choice->x_offset), 0, int(choice->width), height());
  if (on_chosen_) on_chosen_(chosen_);
}

}  // namespace ov_views::shell::monitor::fitting

/*
 * Lays items out from left to right and starts a new line where the next one no longer fits,
 * passing over items that report themselves empty. setGeometry() runs arrange() to place them;
 * with place false the same pass only measures, so the height it returns matches what placing
 * would use. The layout owns its items from addItem() until takeAt() hands one back.
 */
#include "ov_ui/deck/wrap_layout.h"

#include <QWidget>
#include <algorithm>

namespace ov_ui::deck {

WrapLayout::WrapLayout(QWidget* parent, int gap) : QLayout(parent), gap_(gap) {
  setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
  // QLayout leaves its items to the subclass, so those not taken out are deleted here.
  for (QLayoutItem* item : items_) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* WrapLayout::itemAt(int index) const {
  // Qt walks a layout by raising the index until it gets null, so an index past the end is an
  // ordinary call.
  return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[std::size_t(index)];
  items_.erase(items_.begin() + index);
  return item;
}

// The widest item: narrower than that the row cannot go.
QSize WrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  return size;
}

// Everything on one line.
QSize WrapLayout::sizeHint() const {
  int width = 0, height = 0, shown = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // The gap goes before each shown item but the first: three items 20 wide with a gap of 4 need
    // 68.
    width += item->sizeHint().width() + (shown++ > 0 ? gap_ : 0);
    height = std::max(height, item->sizeHint().height());
  }
  return {width, height};
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool place) const {
  int y = rect.y();
  std::size_t at = 0;
  while (at < items_.size()) {
    // Fill one line, then place it with its items centred on the line.
    std::size_t end = at;
    int width = 0, height = 0;
    for (; end < items_.size(); ++end) {
      const QLayoutItem* item = items_[end];
      if (item->isEmpty()) continue;
      const int next = width + (width > 0 ? gap_ : 0) + item->sizeHint().width();
      // In a width of 100 with a gap of 10, items 40 wide reach 40, then 90; the third would reach
      // 140 and starts the next line. The test for width > 0 lets an item wider than the rectangle
      // have a line to itself; without it the line would stay empty and the outer loop would never
      // advance.
      if (width > 0 && next > rect.width()) break;
      width = next;
      height = std::max(height, item->sizeHint().height());
    }
    if (place) {
      int x = rect.x();
      for (std::size_t i = at; i < end; ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        item->setGeometry(QRect(QPoint(x, y + (height - size.height()) / 2), size));
        x += size.width() + gap_;
      }
    }
    // The inner loop breaks only at a shown item, so trailing empty items add no gap below the
    // last line.
    y += height + (end < items_.size() ? gap_ : 0);
    at = end;
  }
  return y - rect.y();
}

}  // namespace ov_ui::deck

// A row of keys that wraps onto further lines when the width runs out, each
// line left-aligned and its items centred on the line.
#pragma once
#include <QLayout>
#include <vector>

namespace ov_ui::deck {

class WrapLayout final : public QLayout {
 public:
  WrapLayout(QWidget* parent, int gap);
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items (or only measures) and returns the height used.
  int arrange(const QRect& rect, bool place) const;

  std::vector<QLayoutItem*> items_;
  int gap_;
};

}  // namespace ov_ui::deck

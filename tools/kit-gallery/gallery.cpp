#include "gallery.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace ov_gallery {
namespace {

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

// A plain stand-in for the faceplate finish: its base gradient.
class FinishPanel final : public QWidget {
 public:
  explicit FinishPanel(bool black) : black_(black) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient base(0, 0, 0, height());
    base.setColorAt(0, black_ ? rgb(0.135, 0.135, 0.142) : rgb(0.772, 0.764, 0.745));
    base.setColorAt(1, black_ ? rgb(0.115, 0.115, 0.122) : rgb(0.706, 0.698, 0.680));
    painter.fillRect(rect(), base);
  }

 private:
  bool black_;
};

QLabel* legend(const QString& text, bool black, int pixel_size, bool bold) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, black ? rgb(0.89, 0.885, 0.865) : rgb(0.13, 0.125, 0.12));
  label->setPalette(palette);
  return label;
}

}  // namespace

std::unique_ptr<QWidget> Gallery::build() const {
  auto page = std::make_unique<QWidget>();
  page->setObjectName("kit-gallery");
  page->setWindowTitle("Kit gallery");
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, rgb(0.45, 0.45, 0.45));
  page->setPalette(palette);
  auto* columns = new QHBoxLayout(page.get());
  columns->setContentsMargins(12, 12, 12, 12);
  columns->setSpacing(12);
  for (const bool black : {false, true}) {
    auto* panel = new FinishPanel(black);
    panel->setObjectName(black ? "kit-gallery/black" : "kit-gallery/silver");
    panel->setMinimumWidth(240);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 12, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->addWidget(legend(black ? "BLACK" : "SILVER", black, 13, true), 0, 0, 1, 2);
    int row = 1;
    for (const auto& [name, make] : samples_) {
      grid->addWidget(legend(QString::fromStdString(name), black, 10, false), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
      grid->addWidget(make(black), row, 1, Qt::AlignLeft | Qt::AlignVCenter);
      ++row;
    }
    grid->setRowStretch(row, 1);
    columns->addWidget(panel);
  }
  return page;
}

}  // namespace ov_gallery

/*
 * Lays out the registered samples twice, in a silver and a black column, each on its own faceplate
 * with a title and a row per sample. The theme is global, so the columns are built strictly one
 * after the other.
 */
#include "gallery.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"

namespace ov_gallery {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::Finish;

DeckText* legend(const QString& text, Finish finish, float size, std::uint16_t weight) {
  return new DeckText(
      {text, DeckFont{size, weight, 100, false}, ov_ui::deck::legend_ink(finish), 0.4f, 1, std::nullopt});
}

}  // namespace

std::unique_ptr<QWidget> Gallery::build() const {
  auto page = std::make_unique<QWidget>();
  page->setObjectName("kit-gallery");
  page->setWindowTitle("Kit gallery");
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, QColor::fromRgbF(0.45f, 0.45f, 0.45f));
  page->setPalette(palette);
  auto* columns = new QHBoxLayout(page.get());
  columns->setContentsMargins(12, 12, 12, 12);
  columns->setSpacing(12);
  for (const bool black : {false, true}) {
    // Controls take the finish when they render: each column is built under
    // its own.
    const Finish finish = black ? Finish::Black : Finish::Silver;
    // Has to precede everything built below, as the plate's contents and the samples take the
    // current finish.
    ov_ui::deck::Theme::set_finish(finish);
    auto* panel = new ov_ui::deck::surfaces::Faceplate;
    panel->setObjectName(black ? "kit-gallery/black" : "kit-gallery/silver");
    panel->setMinimumWidth(240);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 12, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->addWidget(legend(black ? "BLACK" : "SILVER", finish, 13, 650), 0, 0, 1, 2);
    int row = 1;
    // Each maker runs once per column and must return a new widget each time; a shared one would
    // move from the silver grid to the black.
    for (const auto& [name, make] : samples_) {
      grid->addWidget(legend(QString::fromStdString(name), finish, 10, 400), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
      grid->addWidget(make(black), row, 1, Qt::AlignLeft | Qt::AlignVCenter);
      ++row;
    }
    // `row` is now one past the last sample, so this empty row takes the spare height and the
    // samples stay packed at the top.
    grid->setRowStretch(row, 1);
    columns->addWidget(panel);
  }
  return page;
}

}  // namespace ov_gallery

/*
 * Runs a modal search panel in two modes: a picker that returns a target, and a finder that only
 * explains where a control is. The model owns the targets, the filter and the selection, and the
 * widgets mirror it. A change of category or search text goes through filter() into the model, and
 * showRows() then rebuilds the list; a change of row goes back through the model's select(). While
 * rebuilding_ is set, the list signals are ignored so that a rebuild can't alter the selection it
 * is showing.
 */
#include "target_panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "panel_style.h"

namespace orvelune::plugin {

namespace {

constexpr int kPanelWidth = 640;
constexpr int kPickerHeight = 520;
// The extra 130 pixels make room for the guide text between the lists and the keys.
constexpr int kFinderHeight = 650;

// Two lines per result: the title, cyan for the current entry, and the
// entry's detail.
class ResultDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints the whole row without the base class, so the item rules in listStyle() don't apply and
  // the selection wash is drawn here. The current flag and the detail come from the two user roles
  // that showRows() fills in.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    const QRect r = option.rect;
    if (option.state & QStyle::State_Selected) {
      QColor wash = ui::cyan();
      wash.setAlphaF(0.12);
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(Qt::NoPen);
      p->setBrush(wash);
      p->drawRoundedRect(QRectF(r).adjusted(2, 1, -2, -1), 3, 3);
    }
    const bool current = index.data(Qt::UserRole + 1).toBool();
    p->setFont(ui::font(12, true));
    p->setPen(current || (option.state & QStyle::State_Selected) ? ui::cyan() : ui::ink());
    p->drawText(QRect(r.left() + 10, r.top() + 4, r.width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
    p->setFont(ui::font(10, false));
    p->setPen(ui::dim());
    const QString detail = p->fontMetrics().elidedText(index.data(Qt::UserRole + 2).toString(), Qt::ElideRight, r.width() - 24);
    p->drawText(QRect(r.left() + 10, r.top() + 28, r.width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, detail);
    p->restore();
  }
  // The title takes pixels 4 to 24 and the detail 28 to 46, which leaves 8 below.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {440, 54}; }
};

}  // namespace

// Builds the widgets, connects them, and only then runs the first filter, because showRows()
// touches nearly all of them.
TargetPanel::TargetPanel(int slot, std::int64_t current, const CRTParameters& look, QWidget* parent)
    : QDialog(parent), model_(slot, current, slot == 0 ? std::vector<std::string>{} : recentTargetKeys()), look_(look) {
  const bool finder = model_.isFinder();
  const int height = finder ? kFinderHeight : kPickerHeight;
  // Everything above the keys keeps its distance from the top.
  const auto top = [&](int x, int y, int w, int h) { return QRect(x, kPickerHeight - y - h, w, h); };
  // Both helpers take y as the distance from a bottom edge. top() measures from the picker's
  // height in either mode, so the heading at 475 with height 24 sits 21 pixels down. bottom() uses
  // the real height: a key at 14 with height 30 lands at 476 in the picker and 606 in the finder.
  const auto bottom = [&](int x, int y, int w, int h) { return QRect(x, height - y - h, w, h); };
  setObjectName(finder ? "orvelune/finder" : "orvelune/target-picker");
  setWindowTitle(ui::text(model_.windowTitle()));
  setFixedSize(kPanelWidth, height);
  setModal(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ui::faceplate());
  setPalette(palette);
  setAutoFillBackground(true);

  ui::label(this, ui::text(model_.heading()), top(20, 475, 300, 24), 15, ui::ink(), true);
  count_ = ui::label(this, {}, top(450, 478, 170, 18), 10, ui::dim());
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  search_ = new QLineEdit(this);
  search_->setGeometry(top(20, 430, 600, 32));
  search_->setPlaceholderText(QStringLiteral("Search controls\u2026"));
  search_->setFont(ui::font(13, false));
  search_->setAccessibleName(finder ? "Search controls and effects" : "Search modulation targets");
  search_->setStyleSheet("QLineEdit { background: rgb(17,17,17); color: rgb(222,222,222); border: 1px solid rgb(84,84,84); "
                         "border-radius: 4px; padding: 0 8px; }");
  // Lets eventFilter() see Return and the arrows before the line edit does.
  search_->installEventFilter(this);

  categories_ = new QListWidget(this);
  categories_->setGeometry(top(20, 86, 136, 330));
  categories_->setAccessibleName("Target categories");
  categories_->setStyleSheet(ui::listStyle());
  categories_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  categories_->setFont(ui::font(11, false));
  for (const std::string& name : model_.categories()) {
    auto* item = new QListWidgetItem(ui::text(name), categories_);
    item->setSizeHint({128, 28});
  }
  results_ = new QListWidget(this);
  results_->setObjectName("results");
  results_->setGeometry(top(168, 86, 452, 330));
  results_->setAccessibleName("Modulation targets");
  results_->setStyleSheet(ui::listStyle());
  results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A view doesn't own its delegate, so the list is made its parent to have it deleted.
  results_->setItemDelegate(new ResultDelegate(results_));
  results_->setSpacing(1);
  // Lies over the list; being created later, it is stacked above it.
  empty_ = ui::label(this, {}, top(190, 245, 410, 70), 12, ui::dim());
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);

  if (!finder) {
    auto* line = ui::label(this, ui::text(model_.currentLine()), top(20, 56, 600, 20), 11, ui::cyan());
    line->setToolTip(line->text());
  } else {
    // Spans 455 to 595, clear of the lists, which end at 434, and of the keys at 606.
    guide_ = ui::label(this, {}, QRect(20, height - 55 - 140, 600, 140), 12, ui::ink());
    guide_->setObjectName("guide");
    guide_->setWordWrap(true);
    guide_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // label() switches interaction off, so selecting text has to be enabled again here.
    guide_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  ui::label(this,
            finder ? QStringLiteral("\u2191 \u2193 Navigate   Esc Close \u00B7 Locations in the Inspector")
                   : QStringLiteral("\u2191 \u2193 Navigate   Return Assign   Esc Cancel"),
            bottom(20, 19, 380, 18), 10, ui::dim());
  auto* cancel = new ui::Key(finder ? "Close" : "Cancel", this, bottom(430, 14, 85, 30));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  assign_ = new ui::Key("Assign", this, bottom(525, 14, 95, 30));
  assign_->setTint(ui::cyan());
  // Hidden in the finder but still created, so the setEnabled() calls need no null check.
  assign_->setVisible(!finder);
  connect(assign_, &QPushButton::clicked, this, [this] { accept(); });

  connect(categories_, &QListWidget::currentRowChanged, this, [this] {
    if (!rebuilding_) filter();
  });
  connect(search_, &QLineEdit::textChanged, this, [this] { filter(); });
  connect(results_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (rebuilding_) return;
    // Row -1 means that nothing is current and clears the model's selection.
    model_.select(row >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(row)) : std::nullopt);
    assign_->setEnabled(model_.selectedRow().has_value());
    updateGuide();
  });
  // In the picker one click both selects and assigns: the row changes on the press, before the
  // click is reported. In the finder it only updates the guide.
  connect(results_, &QListWidget::itemClicked, this, [this] {
    if (!model_.isFinder()) accept();
  });
  // Selecting the first category would trigger filter() by signal; the flag holds that back, and
  // the explicit call below does it once.
  rebuilding_ = true;
  categories_->setCurrentRow(0);
  rebuilding_ = false;
  filter();
  search_->setFocus();
}

// The category's shown text doubles as its filter key, so the list must show the model's names
// unchanged. With no current item, "All" is used.
void TargetPanel::filter() {
  const QListWidgetItem* category = categories_->currentItem();
  model_.filter(category ? category->text().toStdString() : std::string("All"), search_->text().toStdString());
  showRows();
}

void TargetPanel::showRows() {
  // clear() and setCurrentRow() emit row changes. Unguarded, clearing would send -1 to the model
  // and lose the selection that is restored below.
  rebuilding_ = true;
  results_->clear();
  for (std::size_t row = 0; row < model_.visible().size(); ++row) {
    // Rows index visible(), which in turn indexes targets(): with visible() holding 4 and 9, row 1
    // shows target 9.
    const Target& t = model_.targets()[model_.visible()[row]];
    auto* item = new QListWidgetItem(ui::text(model_.rowTitle(row)), results_);
    item->setData(Qt::UserRole + 1, t.id == model_.current());
    item->setData(Qt::UserRole + 2, ui::text(t.detail));
    item->setToolTip(ui::text(t.label + "\n" + t.detail));
  }
  if (const auto selected = model_.selectedRow()) {
    results_->setCurrentRow(static_cast<int>(*selected));
    results_->scrollToItem(results_->currentItem());
  }
  // Set here as well because the row handler returns early during a rebuild.
  assign_->setEnabled(model_.selectedRow().has_value());
  rebuilding_ = false;
  count_->setText(ui::text(model_.countText()));
  updateGuide();
  empty_->setVisible(model_.visible().empty());
  empty_->setText(ui::text(model_.emptyText()));
}

void TargetPanel::updateGuide() {
  // The guide label exists only in the finder; in the picker this does nothing.
  if (guide_) guide_->setText(ui::text(model_.guideText(look_)));
}

// The Assign key, a click on a result and Return all end here. Without a selection the panel stays
// open.
void TargetPanel::accept() {
  if (!model_.selectedRow()) return;
  if (model_.isFinder()) {
    // The finder closes as rejected, so chosen_ is never set in that mode.
    reject();
    return;
  }
  // Stored before the base call closes the dialog, since the caller reads it once exec() returns.
  chosen_ = model_.accept();
  QDialog::accept();
}

bool TargetPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      accept();
      return true;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      // The model moves first and the list follows. setCurrentRow() then fires the row handler,
      // which selects the same row again and refreshes the guide.
      model_.move(key == Qt::Key_Down ? 1 : -1);
      if (const auto row = model_.selectedRow()) results_->setCurrentRow(static_cast<int>(*row));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Handles Return when the key press reaches the dialog instead of the search field. Other keys go
// to QDialog, where Escape rejects.
void TargetPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace orvelune::plugin

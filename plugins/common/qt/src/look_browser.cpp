/*
 * Runs the modal dialog in which the user searches the look menu, previews looks on an input frame
 * or a demo picture, and picks one. A change of category, search text or favourites goes through
 * filter(), which rebuilds the tiles and then asks for the large preview and the thumbnails in
 * view. Pictures come back through completions on the dialog's thread, and each completion
 * compares the values it captured with the dialog's present state before it touches a widget.
 * generation_ stands for the picture source: useFrame() raises it, so that results for the
 * previous source are ignored. accept() and reject() settle chosen_ and close the renderer before
 * the dialog ends.
 */
#include "look_browser.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "orvelune/plugin/look_catalogue.h"
#include "orvelune/plugin/look_menus.h"
#include "panel_style.h"

namespace orvelune::plugin {

namespace {

constexpr int kBrowserWidth = 1040;
constexpr int kBrowserHeight = 680;
constexpr int kTileHeight = 164;
// A row is the tile height plus a gap of 8. layOutGrid() takes the same 8 off the width of each
// column.
constexpr int kRowPitch = 172;
constexpr int kColumnWidth = 220;
constexpr int kMinimumGridWidth = 440;
constexpr std::uint32_t kThumbnailWidth = 384;

// Frames of the panel given bottom-left (x, y) in a panel `kBrowserHeight` high.
QRect at(int x, int y, int w, int h) { return {x, kBrowserHeight - y - h, w, h}; }

QImage imageOf(const LookPicture& picture) {
  QImage image(picture.pixels.data(), static_cast<int>(picture.width), static_cast<int>(picture.height),
               static_cast<int>(picture.width * 4), QImage::Format_RGBA8888);
  // The QImage above only wraps the picture's pixel vector. The deep copy lets the result outlive
  // the picture, which the renderer's cache may drop at any time.
  return image.copy();
}

}  // namespace

// One look of the grid: its thumbnail, its name and a favourite star.
class LookTile : public QWidget {
 public:
  // The star gets no frame here; place() positions it, so a tile must go through layOutGrid()
  // before it looks right.
  LookTile(LookBrowser& browser, std::int32_t index, const LookEntry& entry, bool favorite, QWidget* parent)
      : QWidget(parent), browser_(browser), index_(index), name_(ui::text(entry.name)) {
    setToolTip(ui::text(entry.summary));
    setAccessibleName(name_);
    star_ = new ui::Key(favorite ? QStringLiteral("\u2605") : QStringLiteral("\u2606"), this, {});
    star_->setTint(favorite ? ui::cyan() : ui::dim());
    star_->setAccessibleName("Favorite " + name_);
    QObject::connect(star_, &QPushButton::clicked, this, [this] { browser_.toggleFavorite(index_); });
  }

  std::int32_t index() const { return index_; }
  bool hasImage() const { return !image_.isNull(); }
  void setImage(QImage image) {
    image_ = std::move(image);
    update();
  }
  void setPicked(bool picked) {
    picked_ = picked;
    setAccessibleDescription(picked ? "Selected" : "Not selected");
    update();
  }
  void place(QRect frame) {
    setGeometry(frame);
    star_->setGeometry(frame.width() - 34, 7, 27, 25);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { browser_.selectLook(index_); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect().adjusted(1, 1, -1, -1), ui::smoke());
    const double area = width() - 10;
    if (!image_.isNull()) {
      // The smaller factor fits the image into 120 pixels of height and the tile's width less 10.
      // In a tile 212 wide, a 384 × 216 thumbnail gets min(0.556, 0.526), which makes it 202 ×
      // 114, centred on y = 65. The image therefore ends by y = 125, above the name at 135.
      const double k = std::min(120.0 / image_.height(), area / image_.width());
      const double w = image_.width() * k, h = image_.height() * k;
      p.drawImage(QRectF(5 + (area - w) / 2, 65 - h / 2, w, h), image_);
    } else {
      p.setFont(ui::font(11, false));
      p.setPen(ui::dim());
      p.drawText(QPointF(12, 53 + 11), QStringLiteral("Rendering\u2026"));
    }
    if (picked_) {
      p.setPen(QPen(ui::cyan(), 1.5));
      p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    p.setFont(ui::font(11, true));
    p.setPen(picked_ ? ui::cyan() : ui::ink());
    const QString name = p.fontMetrics().elidedText(name_, Qt::ElideRight, width() - 42);
    p.drawText(QRect(10, 135, width() - 42, 22), Qt::AlignLeft | Qt::AlignVCenter, name);
  }

 private:
  LookBrowser& browser_;
  // A position in lookMenu(), not in the grid, so it stays valid when filtering reorders or
  // replaces the tiles.
  std::int32_t index_;
  QString name_;
  QImage image_;
  bool picked_ = false;
  ui::Key* star_ = nullptr;
};

// Paints the 768 × 432 picture that stands in when there is no input frame or the user asks for
// the demo. It is drawn with 8-bit Qt painting and then converted to the float layout of a preview
// frame.
std::shared_ptr<const LookPreviewFrame> demoPicture() {
  constexpr int w = 768, h = 432;
  QImage image(w, h, QImage::Format_RGBA8888);
  image.fill(QColor::fromRgbF(0.08, 0.08, 0.08));
  QPainter p(&image);
  // Drawn in bottom-left coordinates: y counts from the bottom edge.
  const auto box = [&](double x, double y, double bw, double bh) { return QRectF(x, h - y - bh, bw, bh); };
  const QColor swatches[] = {QColor::fromRgbF(0.9, 0.85, 0.65), QColor::fromRgbF(0.05, 0.7, 0.75),
                             QColor::fromRgbF(0.8, 0.18, 0.11), QColor::fromRgbF(0.62, 0.32, 0.75),
                             QColor::fromRgbF(0.24, 0.66, 0.36)};
  // Five swatches at a pitch of 142, each 132 wide: the last one starts at 30 + 142 * 4 = 598 and
  // ends at 730.
  for (int i = 0; i < 5; ++i) p.fillRect(box(30 + 142 * i, 278, 132, 118), swatches[i]);
  QLinearGradient ramp(30, 0, 738, 0);
  ramp.setColorAt(0, Qt::black);
  ramp.setColorAt(1, Qt::white);
  p.fillRect(box(30, 35, 708, 70), ramp);
  p.setPen(Qt::white);
  p.setFont(ui::font(70, true));
  p.drawText(QPointF(30, h - 170), QStringLiteral("ORVELUNE"));
  p.setPen(ui::cyan());
  p.setFont(ui::font(17, true));
  p.drawText(QPointF(34, h - 136), QStringLiteral("QUILLFEN  /  SIGNAL TEST"));
  // Bars 3 pixels wide at a pitch of 5, alternately dark and light, give the looks fine detail to
  // act on.
  for (int j = 0; j < 36; ++j) {
    p.fillRect(box(550 + 5 * j, 113, 3, 40), QColor::fromRgbF(j % 2 ? 0.95 : 0.12, j % 2 ? 0.95 : 0.12, j % 2 ? 0.95 : 0.12));
  }
  // Painting has to be finished before the pixels are read below.
  p.end();
  auto frame = std::make_shared<LookPreviewFrame>();
  frame->width = w;
  frame->height = h;
  frame->clock = {90, 30.0};
  frame->encoding = 2 | (1 << 8);
  frame->pixels.resize(std::size_t{w} * h * 4);
  // Rows are fetched one at a time through constScanLine(), so the copy does not depend on the
  // image's stride. Bytes 0 to 255 become 0.0 to 1.0, with the top row first as LookPreviewFrame
  // requires.
  for (int y = 0; y < h; ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < w * 4; ++x) frame->pixels[std::size_t(y) * w * 4 + x] = row[x] / 255.0f;
  }
  return frame;
}

LookBrowser::LookBrowser(std::int32_t current, std::shared_ptr<const LookPreviewFrame> frame,
                         const std::string& frameStatus, LookRenderer::RenderFunction render, QWidget* parent)
    : QDialog(parent),
      frame_(std::move(frame)),
      demo_(demoPicture()),
      frameStatus_(frameStatus),
      useFrame_(frame_ != nullptr),
      favorites_(savedFavorites()),
      recent_(savedRecentLooks()),
      current_(current),
      selected_(current) {
  setObjectName("orvelune/look-browser");
  setWindowTitle(QStringLiteral("ORVELUNE \u00B7 Look Library"));
  setModal(true);
  resize(kBrowserWidth, kBrowserHeight);
  setMinimumSize(kBrowserWidth, 700 - 20);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ui::faceplate());
  setPalette(palette);
  setAutoFillBackground(true);
  // The queued call runs the task from the event loop of the dialog's thread, even when it is
  // posted from the renderer's worker. The weak token is tested when the task runs, not when it is
  // posted, because the dialog may have gone in between.
  renderer_ = std::make_unique<LookRenderer>([this, alive = std::weak_ptr<int>(alive_)](std::function<void()> task) {
    QMetaObject::invokeMethod(
        this,
        [alive, task = std::move(task)] {
          if (alive.lock()) task();
        },
        Qt::QueuedConnection);
  }, std::move(render));

  ui::label(this, QStringLiteral("LOOK LIBRARY"), at(20, 637, 360, 24), 15, ui::ink(), true);
  count_ = ui::label(this, {}, at(450, 640, 170, 18), 10, ui::dim());
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  search_ = new QLineEdit(this);
  search_->setGeometry(at(20, 596, 600, 32));
  search_->setPlaceholderText(QStringLiteral("Search looks\u2026"));
  search_->setFont(ui::font(13, false));
  search_->setAccessibleName("Search looks");
  search_->setStyleSheet("QLineEdit { background: rgb(17,17,17); color: rgb(222,222,222); border: 1px solid rgb(84,84,84); "
                         "border-radius: 4px; padding: 0 8px; }");
  // Keyboard focus stays in the search field, so browsing keys are caught there by eventFilter().
  search_->installEventFilter(this);
  yourFrame_ = new ui::Key("Your Frame", this, at(642, 596, 179, 32));
  // The parameter `frame` was moved into frame_, so only the member can tell whether there is an
  // input frame.
  yourFrame_->setEnabled(frame_ != nullptr);
  yourFrame_->setToolTip(frame_ ? QStringLiteral("Freeze the most recently captured input frame")
                                : (frameStatus.empty() ? QStringLiteral(
                                                             "Resolve did not supply an input frame. Reopen Browse Looks "
                                                             "to try again.")
                                                       : ui::text(frameStatus)));
  demoKey_ = new ui::Key("Demo Image", this, at(831, 596, 189, 32));
  connect(yourFrame_, &QPushButton::clicked, this, [this] { useFrame(true); });
  connect(demoKey_, &QPushButton::clicked, this, [this] { useFrame(false); });

  categories_ = new QListWidget(this);
  categories_->setGeometry(at(20, 88, 130, 492));
  categories_->setAccessibleName("Look categories");
  categories_->setStyleSheet(ui::listStyle());
  categories_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  categories_->setFont(ui::font(11, false));
  for (const std::string& name : lookCategories(lookMenu())) {
    auto* item = new QListWidgetItem(ui::text(name), categories_);
    item->setSizeHint({128, 28});
  }
  scroll_ = new QScrollArea(this);
  scroll_->setGeometry(at(164, 88, 456, 492));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(ui::listStyle().replace("QListWidget", "QScrollArea"));
  grid_ = new QWidget;
  grid_->setObjectName("grid");
  grid_->setAutoFillBackground(true);
  QPalette gridPalette = grid_->palette();
  gridPalette.setColor(QPalette::Window, ui::smoke());
  grid_->setPalette(gridPalette);
  scroll_->setWidget(grid_);
  // Scrolling drives the thumbnails: tiles that come into view are requested, and those that leave
  // it give up their images.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { renderVisible(); });
  empty_ = ui::label(this, {}, at(180, 280, 420, 70), 12, ui::dim());
  empty_->setWordWrap(true);
  empty_->setAlignment(Qt::AlignCenter);

  preview_ = new QLabel(this);
  preview_->setGeometry(at(642, 348, 378, 232));
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setAccessibleName("Selected look preview");
  heading_ = ui::label(this, {}, at(642, 310, 378, 24), 16, ui::cyan(), true);
  summary_ = ui::label(this, {}, at(642, 212, 378, 84), 12, ui::dim());
  summary_->setWordWrap(true);
  summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  original_ = new ui::Key("Show Original", this, at(642, 168, 178, 30));
  connect(original_, &QPushButton::clicked, this, [this] { compare(); });
  status_ = ui::label(this, {}, at(642, 92, 378, 64), 10, ui::dim());
  status_->setObjectName("status");
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  const std::vector<LookEntry>& menu = lookMenu();
  // A `current` of -1, or one beyond the menu, is labelled as a custom look instead of being used
  // as an index.
  const bool known = current >= 0 && static_cast<std::size_t>(current) < menu.size();
  ui::label(this, "Current: " + (known ? ui::text(menu[static_cast<std::size_t>(current)].name) : QStringLiteral("Custom Look")),
            at(20, 55, 700, 22), 11, ui::cyan());
  ui::label(this, QStringLiteral("\u2191 \u2193 Browse   Ctrl+D Favorite   Return Apply   Esc Cancel"), at(20, 19, 640, 18), 10,
            ui::dim());
  auto* cancel = new ui::Key("Cancel", this, at(820, 14, 85, 30));
  connect(cancel, &QPushButton::clicked, this, &LookBrowser::reject);
  apply_ = new ui::Key("Apply Look", this, at(915, 14, 105, 30));
  apply_->setTint(ui::cyan());
  connect(apply_, &QPushButton::clicked, this, &LookBrowser::accept);

  connect(categories_, &QListWidget::currentRowChanged, this, [this] {
    if (!filtering_) filter();
  });
  connect(search_, &QLineEdit::textChanged, this, [this] { filter(); });
  // The flag keeps the row change from filtering through the signal connected above, so the
  // explicit filter() below does it once.
  filtering_ = true;
  categories_->setCurrentRow(0);
  filtering_ = false;
  filter();
  // Sets the tints of the two source keys and starts the first generation. It cancels the renders
  // filter() has just queued and requests them again.
  useFrame(useFrame_);
  search_->setFocus();
}

LookBrowser::~LookBrowser() {
  // The token goes first, so tasks still in the event queue find it expired. close() may already
  // have been called by accept() or reject().
  alive_.reset();
  renderer_->close();
}

// The result is not null: the constructor always builds demo_, which is used whenever the input
// frame is absent or not chosen.
std::shared_ptr<const LookPreviewFrame> LookBrowser::sourceFrame() const { return useFrame_ && frame_ ? frame_ : demo_; }

int LookBrowser::columns() const {
  const int w = std::max(scroll_->viewport()->width(), kMinimumGridWidth);
  // A column needs at least 220 pixels: a viewport of 456 gives two columns, one of 660 gives
  // three.
  return std::max(2, w / kColumnWidth);
}

void LookBrowser::layOutGrid() {
  const int w = std::max(scroll_->viewport()->width(), kMinimumGridWidth);
  const int n = columns();
  const double pitch = static_cast<double>(w) / n;
  // Rounded up, so that a partly filled last row counts: five tiles in two columns need (5 + 1) /
  // 2 = 3 rows, or 516 pixels.
  const int rows = (static_cast<int>(tiles_.size()) + n - 1) / n;
  grid_->resize(w, std::max(scroll_->viewport()->height(), kRowPitch * rows));
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int column = static_cast<int>(i) % n, row = static_cast<int>(i) / n;
    tiles_[i]->place(QRect(static_cast<int>(pitch * column), kRowPitch * row, static_cast<int>(pitch) - 8, kTileHeight));
  }
}

void LookBrowser::filter() {
  // apply_ is the last widget the constructor creates among those that filter() and selectLook()
  // touch, so once it is set the others exist too.
  if (!grid_ || !apply_) return;
  filtering_ = true;
  renderer_->cancelAll();
  const QListWidgetItem* row = categories_->currentItem();
  // With a search that is not blank, the effective category is not the one highlighted in the
  // list. The message for an empty grid further down follows the effective one.
  const std::string category =
      effectiveCategory(row ? row->text().toStdString() : std::string(), search_->text().toStdString());
  const std::vector<LookEntry>& menu = lookMenu();
  visible_ = visibleLooks(menu, category, search_->text().toStdString(), favorites_, recent_);
  // The tiles are destroyed at once, so this function must not run from inside a tile's own event
  // or signal handler.
  for (LookTile* tile : tiles_) delete tile;
  tiles_.clear();
  for (std::int32_t index : visible_) {
    const LookEntry& entry = menu[static_cast<std::size_t>(index)];
    auto* tile = new LookTile(*this, index, entry, favorites_.count(lookKey(entry)) != 0, grid_);
    tile->setPicked(index == selected_);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    tile->show();
    tiles_.push_back(tile);
  }
  layOutGrid();
  empty_->setVisible(visible_.empty());
  empty_->setText(category == "Favorites" ? QStringLiteral("No matching favorites.\nStar a look to keep it here.")
                                          : QStringLiteral("No matching looks.\nTry another term or choose All."));
  count_->setText(QString::number(visible_.size()) + " LOOKS");
  // A selection the filter hides moves to the first look shown: with look 12 selected and looks 3
  // and 7 visible, it becomes 3. With nothing visible it becomes -1, and selectLook() then empties
  // the preview pane and disables Apply.
  selected_ = keepSelection(selected_, visible_);
  filtering_ = false;
  selectLook(selected_);
  renderVisible();
}

void LookBrowser::useFrame(bool frame) {
  // Asking for the input frame when there is none falls back to the demo, so useFrame_ being true
  // implies that frame_ is set.
  useFrame_ = frame && frame_ != nullptr;
  ++generation_;
  comparing_ = false;
  original_->setText("Show Original");
  original_->setTint(ui::ink());
  renderer_->cancelAll();
  renderer_->clearCache();
  yourFrame_->setTint(useFrame_ ? ui::cyan() : ui::ink());
  demoKey_->setTint(useFrame_ ? ui::ink() : ui::cyan());
  // renderVisible() skips tiles that have an image, so the old ones must be cleared before it is
  // called.
  for (LookTile* tile : tiles_) tile->setImage({});
  selectLook(selected_);
  renderVisible();
}

// Marks the look's tile, fills in the texts and requests the large preview; -1 means no selection.
// In comparison mode the unprocessed picture is requested, while selected_ still names the look
// that Apply would take.
void LookBrowser::selectLook(std::int32_t index) {
  selected_ = index;
  apply_->setEnabled(index >= 0);
  original_->setEnabled(index >= 0);
  for (LookTile* tile : tiles_) tile->setPicked(tile->index() == index);
  preview_->clear();
  if (index < 0) {
    heading_->setText(QStringLiteral("No look selected"));
    summary_->clear();
    status_->setText(QStringLiteral("Choose a look to preview."));
    return;
  }
  const LookEntry& entry = lookMenu()[static_cast<std::size_t>(index)];
  heading_->setText(ui::text(entry.name));
  summary_->setText(ui::text(entry.category + "\n" + entry.summary));
  // This has to be set before the request, because a cached picture completes inside render() and
  // writes the final status there.
  status_->setText(QStringLiteral("Rendering preview\u2026"));
  const std::int64_t generation = generation_;
  const bool comparing = comparing_;
  renderer_->render(comparing ? -1 : index, sourceFrame(), generation_, LookRenderer::kLargeWidth, true,
                    [this, generation, index, comparing](std::shared_ptr<const LookPicture> picture,
                                                         std::optional<std::string> message) {
                      // The user may have moved on, changed the source or switched the comparison
                      // while the picture was being made; showing it then would put the wrong
                      // picture beside the current heading.
                      if (generation != generation_ || index != selected_ || comparing != comparing_) return;
                      if (picture) {
                        preview_->setPixmap(QPixmap::fromImage(imageOf(*picture)).scaled(
                            preview_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                      }
                      const std::string source = useFrame_ ? "Frozen input \u00B7 frame " + std::to_string(frame_->clock.frame)
                                                           : std::string("Demo image");
                      // The note depends on whether an input frame exists, not on which source is
                      // shown, so it stays the same when the user switches to the demo image.
                      const std::string note =
                          frame_ ? std::string("Still preview. Check motion, mattes and final color in Resolve.")
                          : !frameStatus_.empty()
                              ? frameStatus_
                              : std::string("Resolve did not supply an input frame. Reopen the picker to try again.");
                      status_->setText(ui::text(message ? *message : source + "\n" + note));
                    });
}

// Keeps images only on tiles that touch the viewport and requests those that are missing. A tile
// scrolled back into view is usually served from the renderer's cache; one thumbnail of the demo
// picture takes 384 × 216 × 4 = 331,776 bytes of it.
void LookBrowser::renderVisible() {
  const QRect visibleArea(0, scroll_->verticalScrollBar()->value(), grid_->width(), scroll_->viewport()->height());
  for (LookTile* tile : tiles_) {
    if (!tile->geometry().intersects(visibleArea)) {
      tile->setImage({});
      continue;
    }
    if (tile->hasImage()) continue;
    const std::int32_t index = tile->index();
    const std::int64_t generation = generation_;
    renderer_->render(index, sourceFrame(), generation_, kThumbnailWidth, false,
                      [this, index, generation](std::shared_ptr<const LookPicture> picture,
                                                std::optional<std::string> message) {
                        if (generation != generation_) return;
                        const QRect area(0, scroll_->verticalScrollBar()->value(), grid_->width(),
                                         scroll_->viewport()->height());
                        // The tile is looked up by menu index, since filter() may have deleted the
                        // one that made the request. This also serves a request that the renderer
                        // merged into an earlier one, whose own completion does not run.
                        for (LookTile* t : tiles_) {
                          if (t->index() != index || !t->geometry().intersects(area)) continue;
                          if (picture) t->setImage(imageOf(*picture));
                          if (message) t->setToolTip(ui::text(*message));
                        }
                      });
  }
}

void LookBrowser::toggleFavorite(std::int32_t index) {
  const LookEntry& entry = lookMenu()[static_cast<std::size_t>(index)];
  // The qualifier is needed because the member function of the same name hides the free one. The
  // list is then read back from the store, which other hosts may have changed as well.
  plugin::toggleFavorite(entry);
  favorites_ = savedFavorites();
  // The toggle came from a tile that filtering replaces.
  QTimer::singleShot(0, this, [this] { filter(); });
}

// Switches the large preview between the look and the unprocessed picture; the thumbnails keep
// showing looks. The mode survives a change of selection and ends when the picture source is
// chosen.
void LookBrowser::compare() {
  comparing_ = !comparing_;
  original_->setText(comparing_ ? "Show Look" : "Show Original");
  original_->setTint(comparing_ ? ui::cyan() : ui::ink());
  selectLook(selected_);
}

// `step` counts tiles, so a whole row is columns(). The target is clamped to the grid: with five
// looks in two columns, Down from position 3 stops at 4 and Up from 1 stops at 0.
void LookBrowser::moveSelection(int step) {
  if (visible_.empty()) return;
  const auto it = std::find(visible_.begin(), visible_.end(), selected_);
  const long position = it == visible_.end() ? static_cast<long>(visible_.size()) : it - visible_.begin();
  const long to = std::clamp(position + step, 0L, static_cast<long>(visible_.size()) - 1);
  selectLook(visible_[static_cast<std::size_t>(to)]);
  // tiles_ and visible_ are filled together by filter() in the same order, so one position serves
  // both.
  scroll_->ensureWidgetVisible(tiles_[static_cast<std::size_t>(to)]);
}

// Returning true consumes the key; leaving the switch with break passes it on to the search field.
bool LookBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (watched != search_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool typed = !search_->text().isEmpty();
  switch (key->key()) {
    case Qt::Key_Up:
      moveSelection(-columns());
      return true;
    case Qt::Key_Down:
      moveSelection(columns());
      return true;
    case Qt::Key_Left:
      // Once text has been typed, Left and Right move the caret instead of the selection.
      if (typed) break;
      moveSelection(-1);
      return true;
    case Qt::Key_Right:
      if (typed) break;
      moveSelection(1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      accept();
      return true;
    case Qt::Key_Escape:
      reject();
      return true;
    case Qt::Key_D:
      if (key->modifiers() & Qt::ControlModifier && selected_ >= 0) {
        toggleFavorite(selected_);
        return true;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

void LookBrowser::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The growth is measured against the designed size. Each frame below is computed from the
  // widget's first recorded frame, not its present one, so repeated resizing does not add up.
  const int dx = width() - kBrowserWidth, dy = height() - kBrowserHeight;
  // The right column follows the right edge; the lists grow with the panel.
  for (QObject* child : children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w == grid_) continue;
    QRect base = w->property("baseFrame").toRect();
    if (base.isNull()) {
      base = w->geometry();
      w->setProperty("baseFrame", base);
    }
    QRect frame = base;
    // A panel enlarged by 100 each way moves the right column from x = 642 to 742, widens the
    // search field from 600 to 700 and makes the grid area 556 × 592. Frames whose bottom-left y
    // is below 310 also move down by 100, except the two lists, which grow instead.
    const bool right = base.x() >= 642;
    const bool top = kBrowserHeight - base.y() - base.height() >= 310;
    if (right) frame.translate(dx, 0);
    if (w == search_ || w == scroll_) frame.setWidth(base.width() + dx);
    if (w == scroll_ || w == categories_) frame.setHeight(base.height() + dy);
    else if (!top) frame.translate(0, dy);
    w->setGeometry(frame);
  }
  // The new viewport width can change the number of columns, and with it which tiles are in view.
  layOutGrid();
  renderVisible();
}

void LookBrowser::accept() {
  const std::vector<LookEntry>& menu = lookMenu();
  // Without a selection nothing happens and the dialog stays open, also when Return is pressed.
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= menu.size()) return;
  // Stored before QDialog::accept() ends the dialog, so the choice is ready for the caller. While
  // the original is being compared, this is still the selected look.
  chosen_ = selected_;
  recordAppliedLook(menu[static_cast<std::size_t>(selected_)]);
  renderer_->close();
  QDialog::accept();
}

// Escape, the Cancel key and closing the window all arrive here, and each leaves no choice behind.
void LookBrowser::reject() {
  chosen_.reset();
  renderer_->close();
  QDialog::reject();
}

}  // namespace orvelune::plugin

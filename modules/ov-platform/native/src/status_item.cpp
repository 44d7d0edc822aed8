/*
 * Keeps a tray icon whose menu is rebuilt from a list of entries. A click calls nobody: it appends
 * the entry's tag to a queue shared with the menu's handlers, and take_actions() empties that
 * queue for the caller to act on.
 */
#include "ov_platform/native/status_item.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "main_thread.h"

namespace ov_platform::export_native {

namespace {

constexpr const char* kName = "ORVELUNE";

// A small screen with its stand, for desktops whose icon theme has no
// picture of one.
QIcon drawn_tv() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0xe8, 0xe4, 0xdc), 2.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(4, 6, 24, 17), 3, 3);
  painter.drawLine(QPointF(12, 27.5), QPointF(20, 27.5));
  return QIcon(picture);
}

}  // namespace

StatusItem::StatusItem() : actions_(std::make_shared<std::vector<std::int64_t>>()) {
  native::require_main_thread(native::kExportThread);
  tray_ = std::make_unique<QSystemTrayIcon>(QIcon::fromTheme("video-display", drawn_tv()));
  tray_->setToolTip(kName);
  tray_->show();
}

StatusItem::~StatusItem() {
  native::require_main_thread(native::kExportThread);
  tray_->hide();
  tray_->setContextMenu(nullptr);
}

QMenu* StatusItem::menu() const { return menu_.get(); }

void StatusItem::update(std::vector<StatusMenuEntry> entries) {
  native::require_main_thread(native::kExportThread);
  // An unchanged list keeps the present menu, and with it any pointer got from menu().
  if (entries == shown_) return;
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName("export-status/menu");
  for (const auto& entry : entries) {
    if (entry.title.empty()) {
      menu->addSeparator();
      continue;
    }
    QAction* item = menu->addAction(QString::fromStdString(entry.title));
    // An entry without a tag has nothing to queue, so it stays disabled even when its enabled flag
    // is set.
    item->setEnabled(entry.enabled && entry.action.has_value());
    if (entry.state == 1) {
      item->setCheckable(true);
      item->setChecked(true);
    }
    if (entry.action) {
      QObject::connect(item, &QAction::triggered, item,
                       [queue = actions_, tag = *entry.action] { queue->push_back(tag); });
    }
  }
  // The tray does not own its menu. It is pointed at the new one before the assignment below
  // deletes the old one.
  tray_->setContextMenu(menu.get());
  menu_ = std::move(menu);
  shown_ = std::move(entries);
}

std::vector<std::int64_t> StatusItem::take_actions() {
  native::require_main_thread(native::kExportThread);
  // Only the contents are swapped out; the handlers keep pushing to the same vector.
  return std::exchange(*actions_, {});
}

}  // namespace ov_platform::export_native

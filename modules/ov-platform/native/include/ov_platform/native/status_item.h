// The item the background exports show in the desktop's tray: a menu of
// progress lines and actions that its owner rebuilds whenever its list of
// entries changes, and the tags of the entries the user chose, collected
// until the owner takes them. UI thread only: a call from another thread
// stops the program with "export UI is main-thread only".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace ov_platform::export_native {

struct StatusMenuEntry {
  std::optional<std::int64_t> action;  // a tag: the entry can be chosen
  std::string title;                   // empty: a separator
  std::uint8_t state = 0;              // 1 shows a check mark
  bool enabled = false;

  bool operator==(const StatusMenuEntry&) const = default;
};

class StatusItem {
 public:
  // Puts the item into the tray, with an empty menu.
  StatusItem();
  // Takes the item out of the tray; tags not taken are lost.
  ~StatusItem();
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;

  // Rebuilds the menu unless `entries` equals the list shown.
  void update(std::vector<StatusMenuEntry> entries);
  // The tags chosen since the last call, in click order.
  std::vector<std::int64_t> take_actions();

  QSystemTrayIcon& tray() const { return *tray_; }
  // The menu shown; null before the first update.
  QMenu* menu() const;

 private:
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<QMenu> menu_;
  std::vector<StatusMenuEntry> shown_;
  std::shared_ptr<std::vector<std::int64_t>> actions_;
};

}  // namespace ov_platform::export_native

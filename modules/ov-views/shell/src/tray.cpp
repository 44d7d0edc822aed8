/*
 * Answers whether the desktop has a system tray by asking Qt, or a replacement probe while one is
 * set; setting an empty function brings Qt's answer back.
 */
#include "ov_views/shell/tray.h"

#include <QSystemTrayIcon>

namespace ov_views::shell {
namespace {

std::function<bool()>& probe() {
  static std::function<bool()> replaced;
  return replaced;
}

}  // namespace

bool tray_available() { return probe() ? probe()() : QSystemTrayIcon::isSystemTrayAvailable(); }

void set_tray_probe(std::function<bool()> replacement) { probe() = std::move(replacement); }

}  // namespace ov_views::shell

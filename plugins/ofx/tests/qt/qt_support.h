// What the Qt tests share: a scratch folder for looks and lists, screenshots
// a developer can look at, and closing a modal panel once it shows.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace orvelune::ofx::testing {

inline std::filesystem::path scratch() {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  return root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
}

// Writes `widget` as <scratch>/screenshots/<name>.png.
inline void screenshot(QWidget& widget, const std::string& name) {
  const std::filesystem::path folder = scratch() / "screenshots";
  std::filesystem::create_directories(folder);
  widget.grab().save(QString::fromStdString((folder / (name + ".png")).string()));
}

// Once a modal widget shows, hands it to `act` (which closes it).
inline void whenModal(std::function<void(QWidget&)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      act(*modal);
    }
  });
  timer->start(20);
}

}  // namespace orvelune::ofx::testing

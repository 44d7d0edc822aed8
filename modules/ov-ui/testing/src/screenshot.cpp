/*
 * Renders a widget to an image and saves it as a PNG in the folder named by ORVELUNE_TEST_TMP, or
 * the system's temporary folder if that is unset or empty.
 */
#include "ov_ui_testing/screenshot.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QSaveFile>
#include <QWidget>
#include <cstdlib>

namespace ov_ui_testing {

QImage grab(QWidget* widget) { return widget->grab().toImage(); }

std::filesystem::path save_png(QWidget* widget, const std::string& name) {
  const char* area = std::getenv("ORVELUNE_TEST_TMP");
  const auto dir = area && *area ? std::filesystem::path(area) : std::filesystem::temp_directory_path();
  // An error here is not checked, as opening the file then fails and reports it.
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const auto path = dir / (name + ".png");
  QSaveFile file(QString::fromStdString(path.string()));
  // Nothing appears under the final name until commit succeeds. The path is returned even after a
  // failure.
  if (!file.open(QIODevice::WriteOnly) || !grab(widget).save(&file, "PNG") || !file.commit())
    ADD_FAILURE() << "cannot write " << path;
  return path;
}

}  // namespace ov_ui_testing

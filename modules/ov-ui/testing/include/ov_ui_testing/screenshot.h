// Screenshots of widgets for a developer to look at.
#pragma once

#include <QImage>
#include <filesystem>
#include <string>

class QWidget;

namespace ov_ui_testing {

// The widget as it paints now (QWidget::grab), at the device pixel ratio 1.
QImage grab(QWidget* widget);
// Writes `widget`'s picture as a PNG named `name` in the build's test area
// ($ORVELUNE_TEST_TMP, else the system's temporary folder) and returns the
// path; the test fails when the file cannot be written.
std::filesystem::path save_png(QWidget* widget, const std::string& name);

}  // namespace ov_ui_testing

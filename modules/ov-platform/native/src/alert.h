// A small alert of our own: a message in bold, an informative text, an
// optional accessory, and the buttons in the order given, the first the
// default. It ends with kFirstButton + the button's index; Escape ends it
// with 0.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

namespace ov_platform::native {

inline constexpr int kFirstButton = 1000;

struct AlertButton {
  QString title;
  QString id;  // element id
};

class Alert : public QDialog {
 public:
  Alert(const QString& id, const QString& message, const QString& informative, const std::vector<AlertButton>& buttons,
        QWidget* accessory = nullptr);
};

}  // namespace ov_platform::native

/*
 * Goes through the application's widgets and has each DrawnFinish among them take its finish
 * again.
 */
#include "ov_ui/deck/drawn_finish.h"

#include <QApplication>
#include <QWidget>

namespace ov_ui::deck {

void refinish_all() {
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* part = dynamic_cast<DrawnFinish*>(widget)) part->take_finish();
}

}  // namespace ov_ui::deck

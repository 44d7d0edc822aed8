// The capture reads the widgets and the screen at one moment: a change laid
// out but not yet painted is painted before the screen is read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QWindow>

#include "../hook/settle.h"

namespace {

QWidget* swatch(QColor color, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setAutoFillBackground(true);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, color);
  w->setPalette(palette);
  w->setFixedSize(40, 20);
  return w;
}

// A row whose key moves left when a label before it is hidden, as the
// monitor's row moves its keys when a source's size shows or goes.
TEST(Capture, TheScreenShowsWhereTheWidgetsAreWhenItIsRead) {
  // The application of this case alone, gone before the program's statics.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "ov_ui_audit_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget window;
  window.setAutoFillBackground(true);
  QPalette ground = window.palette();
  ground.setColor(QPalette::Window, Qt::white);
  window.setPalette(ground);
  auto* row = new QHBoxLayout(&window);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  QWidget* label = swatch(Qt::blue, &window);
  QWidget* key = swatch(Qt::red, &window);
  row->addWidget(label);
  row->addWidget(key);
  row->addStretch(1);
  window.resize(200, 20);
  window.show();
  for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
    QApplication::processEvents();
  QApplication::processEvents();
  const auto red_at = [&](int x) {
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
    return screen.pixelColor(x, 10) == QColor(Qt::red);
  };
  ASSERT_TRUE(red_at(60));

  // The label goes; the layout runs, the paint that follows has not yet.
  label->hide();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  ASSERT_EQ(key->x(), 0);
  ui_audit::settle_before_capture();
  EXPECT_TRUE(red_at(20)) << "the key is drawn where it was";
  EXPECT_FALSE(red_at(60));
}

}  // namespace

// The capture reads the widgets and the screen at one moment: a change laid
// out but not yet painted is painted before the screen is read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <string_view>

#include "../hook/heard.h"
#include "../hook/seen.h"
#include "../hook/settle.h"

namespace {

// The application of one case alone, gone before the program's statics.
class CaseApplication {
 public:
  CaseApplication() : app_(offscreen(argc_), argv_) {}

 private:
  static int& offscreen(int& argc) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
  }
  int argc_ = 1;
  char name_[18] = "ov_ui_audit_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication app_;
};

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
  const CaseApplication app;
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

// A key with views drawn over it, as a list's edge shades and a learn
// outline lie over their keys: which of them a person sees at the key's
// middle, and whether the pointer reaches the key there.
TEST(Capture, AViewOverAKeyCoversItWhereItIsAndTakesThePointerUnlessItLetsItThrough) {
  const CaseApplication app;
  QWidget window;
  window.resize(200, 100);
  const auto view = [&](QRect box) {
    QWidget* w = swatch(Qt::gray, &window);
    w->setFixedSize(box.size());
    w->move(box.topLeft());
    return w;
  };
  QWidget* key = view({60, 40, 40, 20});
  // Over the whole key, but drawn and reached only at its corner.
  QWidget* outline = view({50, 30, 60, 40});
  outline->setMask(QRegion(50, 0, 10, 10));
  // Over the whole of it, letting the pointer through.
  QWidget* shades = view({0, 0, 200, 100});
  shades->setAttribute(Qt::WA_TransparentForMouseEvents);
  window.show();
  const QPoint middle = key->mapToGlobal(key->rect().center());

  EXPECT_EQ(ui_audit::seen_at(window, middle), shades);
  EXPECT_TRUE(ui_audit::lets_pointer_through(*shades, *key));
  shades->hide();
  EXPECT_EQ(ui_audit::seen_at(window, middle), key) << "the outline is not there outside its mask";
  EXPECT_EQ(ui_audit::seen_at(window, outline->mapToGlobal(QPoint(55, 5))), outline);
  EXPECT_FALSE(ui_audit::lets_pointer_through(*outline, *key));
  outline->clearMask();
  EXPECT_EQ(ui_audit::seen_at(window, middle), outline);
}

// What a key paints is heard through its name: words as words, and a legend
// of figures and signs alone as the glyph the name puts in words.
TEST(Heard, APaintedLegendIsHeardThroughTheNameOfTheKeyItLiesOn) {
  const CaseApplication app;
  struct Case {
    const char* holder;  // "key" or "group"
    const char* name;
    const char* painted;
    bool heard;
  };
  for (const Case& c : {Case{"key", "Half tempo", "\u00bd\u00d7", true}, Case{"key", "Input", "INPUT \u25be", true},
                        Case{"key", "Double tempo", "HALF", false}, Case{"group", "Clock", "\u00bd\u00d7", false},
                        Case{"key", "", "\u00bd\u00d7", false}}) {
    QWidget window;
    QWidget* holder = std::string_view(c.holder) == "key" ? new QPushButton(&window) : new QWidget(&window);
    holder->setAccessibleName(QString::fromUtf8(c.name));
    auto* legend = new QWidget(holder);
    EXPECT_EQ(ui_audit::heard(*legend, QString::fromUtf8(c.painted)), c.heard) << c.holder << " " << c.name;
  }
}

}  // namespace

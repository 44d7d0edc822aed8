// What one act made widgets paint, for views that must not repaint when
// nothing they show has changed.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QWidget>
#include <functional>

namespace ov_ui_testing {

class PaintWatch : public QObject {
 public:
  // `marker` is updated after each act: its paint closes the paint the act
  // caused, so that a widget the act did not dirty is known to stay as it was.
  explicit PaintWatch(QWidget* marker) : marker_(marker) { marker_->installEventFilter(this); }

  void watch(QObject* widget) { widget->installEventFilter(this); }

  // The region `widget` painted after `act`; empty when it was not drawn.
  QRegion painted_after(QObject* widget, const std::function<void()>& act) {
    painted_.clear();
    act();
    marker_->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted_.contains(marker_); })) << "the marker was never painted";
    return painted_.value(widget);
  }
  bool drawn_after(QObject* widget, const std::function<void()>& act) { return !painted_after(widget, act).isEmpty(); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_[watched] += static_cast<QPaintEvent*>(event)->region();
    return false;
  }

 private:
  QWidget* marker_;
  QHash<QObject*, QRegion> painted_;
};

}  // namespace ov_ui_testing

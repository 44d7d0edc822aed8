// The model host over a real model, handed to the performance views as the
// shared handle they keep; the fixture owns the host.
#pragma once
#include <QPalette>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "model_host_fixture.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/screenshot.h"

namespace ov_views::shell::perform::testing {

class PerformViewTest : public model_host::testing::ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
  }
  void TearDown() override {
    window.reset();
    shared.reset();
    ModelHostTest::TearDown();
  }

  std::shared_ptr<model_host::ModelHost> shared;
  std::unique_ptr<QWidget> window;
};

// `widget` on a plain surface of each finish, as name-dark and name-light,
// `width` wide when given; `render` draws it anew after the finish changed.
inline void save_in_both_finishes(QWidget& widget, const std::string& name, const std::function<void()>& render,
                                  int width = 0) {
  QWidget* parent = widget.parentWidget();
  for (auto finish : {ov_ui::deck::Finish::Black, ov_ui::deck::Finish::Silver}) {
    const bool dark = ov_ui::deck::is_dark(finish);
    ov_ui::deck::Theme::set_finish(finish);
    QWidget surface;
    surface.setAutoFillBackground(true);
    QPalette palette = surface.palette();
    palette.setColor(QPalette::Window, dark ? QColor(40, 41, 44) : QColor(214, 212, 206));
    surface.setPalette(palette);
    widget.setParent(&surface);
    if (width > 0) widget.setFixedWidth(width);
    render();
    // A widget that was never on screen lays its rows out only when first
    // drawn: draw once, then measure.
    for (int pass = 0; pass < 2; ++pass) {
      widget.adjustSize();
      // adjustSize() asks for the one-line height of rows that wrap: a
      // column of fixed width takes the height its wrapped rows need.
      if (width > 0 && widget.hasHeightForWidth()) widget.resize(width, widget.heightForWidth(width));
      widget.move(18, 18);
      surface.resize(widget.size() + QSize(36, 36));
      if (pass == 0) (void)surface.grab();
    }
    ov_ui_testing::save_png(&surface, name + (dark ? "-dark" : "-light"));
    widget.setParent(parent);
  }
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

}  // namespace ov_views::shell::perform::testing

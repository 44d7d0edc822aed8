// One item of the Setup window's rail: a small key cap drawn pressed for the
// current page, a green lamp, the page's title over its subtitle and, for
// the current page, a marker at the right end. A click or the keyboard's
// click (Return, Space) selects the page; a press does not take focus.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "ov_views/shell/setup/clickable.h"

namespace ov_ui::deck {
class DeckText;
namespace keys {
class KeyCap;
}
namespace lights {
class Led;
}
}  // namespace ov_ui::deck

namespace ov_views::shell::setup {

namespace kit {
class Paragraph;
}

class RailItem final : public Clickable {
 public:
  struct Props {
    QString title;
    QString subtitle;
    bool current = false;
    bool lamp = false;
    bool dark = false;
    std::function<void()> on_select;
  };

  explicit RailItem(QWidget* parent = nullptr);
  ~RailItem() override;
  void set(Props props);

 protected:
  void activated(std::optional<ov_ui::ClickSource> source) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  ov_ui::deck::keys::KeyCap* cap_;
  ov_ui::deck::lights::Led* led_;
  ov_ui::deck::DeckText* title_;
  kit::Paragraph* subtitle_;
  ov_ui::deck::DeckText* marker_;
};

}  // namespace ov_views::shell::setup

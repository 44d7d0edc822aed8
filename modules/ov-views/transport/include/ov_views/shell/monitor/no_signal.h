// The card shown in place of the picture when there is none: a field of
// analog snow that changes twenty times a second, the blinking title and a
// line under it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_ui::deck {
class DeckText;
namespace lights {
class VfdText;
}
}  // namespace ov_ui::deck
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::monitor::no_signal {

// One speck, placed in fractions of the card.
struct Dot {
  double x = 0;
  double y = 0;
  double width = 1;  // px
  double opacity = 0;
  bool operator==(const Dot&) const = default;
};
inline constexpr std::size_t kDots = 2600;
// The snow at `t` seconds; a frozen clock draws one fixed pattern.
std::vector<Dot> snow(double t, bool frozen);
// The title blinks 0.625 s on, 0.625 s off.
bool title_lit(double t, bool frozen);
// The program was started with the clock frozen.
bool clock_frozen();

class NoSignal : public QWidget {
 public:
  NoSignal(std::shared_ptr<model_host::ModelHost> model_host, bool frozen, QWidget* parent = nullptr);
  ~NoSignal() override;
  bool animating() const { return redraw_.active(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double clock() const;
  void render();

  std::shared_ptr<model_host::ModelHost> model_host_;
  const bool frozen_;
  const double created_at_;
  ov_ui::Subscription subscription_;
  ov_ui::Task redraw_;
  ov_ui::deck::lights::VfdText* title_;
  ov_ui::deck::DeckText* line_;
};

}  // namespace ov_views::shell::monitor::no_signal

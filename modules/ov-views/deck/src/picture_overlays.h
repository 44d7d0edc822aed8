// What the picture area draws over the picture: the zoom readout with its
// three keys, and the A/B wipe's two name tags and its handle. The split
// picture itself is the engine's; these only mark it.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "ov_ui/update.h"

namespace ov_ui::deck {
class DeckText;
namespace lights {
class VfdText;
}
}  // namespace ov_ui::deck

namespace ov_views::shell {
class Deck;
}

namespace ov_views::shell::monitor {

struct WipeProps;

// "monitor/zoom-readout": zoom out, the zoom in percent, zoom in, FIT.
class ZoomReadout : public QWidget {
 public:
  static constexpr int kHeight = 26;
  static constexpr int kInset = 12;  // from the area's right and bottom edges
  explicit ZoomReadout(Deck& deck, QWidget* parent = nullptr);
  void set(double zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ov_ui::deck::lights::VfdText* value_;
};

// "monitor/wipe": over the whole area, letting the pointer through but for
// the handle.
class WipeLayer : public QWidget {
 public:
  explicit WipeLayer(Deck& deck, QWidget* parent = nullptr);
  void set(const WipeProps& props);

 private:
  class Handle;
  class Tag;
  Tag* tag_a_;
  Tag* tag_b_;
  Handle* handle_;
};

}  // namespace ov_views::shell::monitor

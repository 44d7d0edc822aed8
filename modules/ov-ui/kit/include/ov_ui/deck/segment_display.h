// A 14-segment character display: cyan segments that shimmer unevenly (or
// dark ones on an LCD), with the unlit segments faintly visible.
#pragma once

#include <QMargins>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <string>

#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/segment_mask.h"

namespace ov_ui::segment_display {

// The display's box is display_width() by `height`; the slanted, thick
// segments reach past it, so the widget adds a margin of ink_margins() around
// the box (none when there are no characters).
class SegmentDisplay : public QWidget {
 public:
  struct Props {
    std::string id;  // the element id
    QString text;    // shown in capitals
    // Characters from the first that light their segments; the rest show
    // only their ghosts.
    std::size_t lit_count = 0;
    double ghost = 0;   // brightness of unlit segments, 0..1
    float height = 20;  // px
    bool lcd = false;
    bool operator==(const Props&) const = default;
  };

  explicit SegmentDisplay(Props props, QWidget* parent = nullptr);
  void set(Props props);
  // The characters shown, in capitals.
  const std::u32string& characters() const { return characters_; }
  // The display's box within the widget.
  QRectF display_rect() const;
  // How far the segments reach past the box: 0.09 h across (the slant and
  // half a stroke), 0.045 h up and down (half a stroke), rounded up.
  static QMargins ink_margins(float height);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  std::u32string characters_;
  ov_ui::deck::paint::FaceCache face_;
};

}  // namespace ov_ui::segment_display

// A text label that carries a hint: resting the pointer on it for 450 ms
// opens the hint card beside it; leaving closes the card. The widget keeps
// the label's state; its owner renders it by element id with its props.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "ov_ui/hint/hint.h"
#include "ov_ui/tasks.h"

namespace ov_ui::hint {

inline constexpr Duration kHoverDelay = std::chrono::milliseconds(450);

struct HintLabelProps {
  Hint hint;
  std::string text;
  std::string id;
  float size = 10;  // px
  std::optional<QColor> color;  // none: the finish's ink
  HintSide side = HintSide::Below;
  // The caption of a control that is unavailable now: said so to assistive
  // technology, as its control is.
  bool unavailable = false;
};

class HintLabel final : public QWidget {
 public:
  explicit HintLabel(QWidget* parent = nullptr);
  ~HintLabel() override;

  void set_props(const HintLabelProps& props);

  bool hovered() const { return hovered_; }
  std::uint64_t generation() const { return generation_; }
  const std::optional<QRectF>& anchor() const { return anchor_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hover(bool entering);
  void arm();
  void watch_window();
  void window_bounds_changed();
  QColor ink() const;

  std::optional<Hint> hint_;
  std::string text_;
  float size_ = 10;
  std::optional<QColor> color_;
  HintSide side_ = HintSide::Below;
  Task pending_;
  std::uint64_t generation_ = 0;
  QRect window_bounds_;
  QPointer<QWidget> watched_window_;
  std::optional<QRectF> anchor_;
  bool hovered_ = false;
};

}  // namespace ov_ui::hint

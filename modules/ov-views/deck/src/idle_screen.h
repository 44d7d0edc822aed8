// The idle screen: with no picture the engine draws a test card with three
// buttons, and the deck lays three invisible keys over them. The deck owns
// hover, focus, press and the glitch that plays when the highlight moves;
// what it publishes is one word the engine draws from.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "ov_host/records.h"
#include "ov_ui/tasks.h"

namespace ov_views::shell::monitor {

// 0 none, 1 open, 2 live, 3 plugins: the card's buttons left to right.
using IdleItem = std::uint8_t;
inline constexpr IdleItem kIdleNone = 0;
inline constexpr IdleItem kIdleOpen = 1;
inline constexpr IdleItem kIdleLive = 2;
inline constexpr IdleItem kIdlePlugins = 3;

struct IdleCard {
  std::uint32_t glitch_step = 0;  // 1 to 4 while the glitch plays
  IdleItem highlighted = kIdleNone;
  bool pressed = false;
  bool blink_on = true;
  IdleItem hovered = kIdleNone;
  IdleItem focused = kIdleNone;
  ov_ui::Task glitch_task;
};

// Bits 0–31 the glitch step, 32–39 the highlighted item, 40 the blink, 48
// pressed, 56 reduced motion.
std::uint64_t idle_word(const IdleCard& card, bool reduced_motion);
// The same word with the blink alone, for the picture-only window.
std::uint64_t idle_blink_word(bool blink_on);
// What the engine draws from a word.
ov_host::IdleCard idle_record(std::uint64_t word);

// Where the keys lie in a picture area of `area` (320 × 180 before one was
// painted): the card is the largest 16:9 box centred in it, 480 × 270 units.
struct IdleGeometry {
  QRectF row;                    // the three keys' row
  double unit = 0;               // one card unit, px
  std::array<double, 3> widths;  // open, live, plugins
  double gap = 0;
};
IdleGeometry idle_geometry(std::optional<QSizeF> area);

// Whether the system asks for less motion: ORVELUNE_REDUCED_MOTION=1.
bool reduced_motion();

// What the keys ask of their owner.
struct IdleKeyHandlers {
  std::function<void(IdleItem, bool)> hover;
  std::function<void(IdleItem, bool)> focus;
  std::function<void(IdleItem, bool)> press;  // mouse down (true) and up (false)
  std::function<void(IdleItem)> activate;
};

// "monitor/idle-keys": the row of keys over the card's buttons, laid out
// for the size of its parent, the picture area.
class IdleKeys : public QWidget {
 public:
  IdleKeys(IdleKeyHandlers handlers, QWidget* parent);
  // Without a source button the live key is an empty place of its size.
  void set(bool live_key);
  QWidget* key(IdleItem item) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Key;
  void place();

  std::array<Key*, 3> keys_;
  QWidget* live_place_;
  bool live_key_ = true;
};

}  // namespace ov_views::shell::monitor

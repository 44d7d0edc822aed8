// The song timeline's panel in the drawer's rows: transport keys, the song's
// name, readouts, nudges and the In render switch over the song lane.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "ov_ui/deck/deck_text.h"
#include "ov_views/shell/monitor/fitted_labels.h"
#include "ov_views/shell/modulation/song_timeline.h"

namespace ov_ui::deck {
namespace keys {
class ToggleKey;
}
}  // namespace ov_ui::deck

namespace ov_views::shell::modulation {

class ModulationDrawer;
namespace style {
class DrawerKey;
}

// One line of text cut with an ellipsis, between whole characters, when its
// box is narrower; unless it shrinks, never narrower than the ellipsis.
class ElidedText final : public monitor::fitting::FittedText {
 public:
  explicit ElidedText(QWidget* parent = nullptr);
  // `shrinks`: the box may narrow to nothing.
  void set(Props props, bool shrinks);
  QSize minimumSizeHint() const override;

 private:
  bool shrinks_ = false;
};

// The lane: ruler, movie, song block with its waveform and the playhead,
// with the texts laid over it; presses and drags go to the drawer.
class SongLane final : public QWidget {
 public:
  explicit SongLane(QWidget* parent = nullptr);
  void set(std::weak_ptr<ModulationDrawer> drawer, song_timeline::LaneInputs inputs,
           std::shared_ptr<std::optional<graphics::Bounds>> bounds_cell);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void store_bounds();
  void place_labels();

  std::weak_ptr<ModulationDrawer> drawer_;
  song_timeline::LaneInputs inputs_;
  std::shared_ptr<std::optional<graphics::Bounds>> bounds_cell_;
  std::vector<ov_ui::deck::DeckText*> labels_;
};

class SongTimelineView final : public QWidget {
 public:
  explicit SongTimelineView(QWidget* parent = nullptr);
  void render(ModulationDrawer& drawer);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class Readout;

  style::DrawerKey* back_;
  style::DrawerKey* play_;
  ov_ui::deck::DeckText* title_;
  ElidedText* name_;
  ElidedText* hint_;
  std::vector<Readout*> readouts_;
  QWidget* nudges_;
  style::DrawerKey* earlier_;
  style::DrawerKey* later_;
  QWidget* in_render_row_;
  ov_ui::deck::DeckText* in_render_label_;
  ov_ui::deck::keys::ToggleKey* in_render_;
  ov_ui::deck::DeckText* video_label_;
  ov_ui::deck::DeckText* song_label_;
  SongLane* lane_;
};

}  // namespace ov_views::shell::modulation

// The one drawer behind everything the Modulation panel shows. The deck
// makes it and keeps its face (the key that shows and hides the panel); the
// detached panel window asks it for its bar, its content and its overlay.
// It follows the model through the model host, keeps the selection and the
// overlay, and redraws itself 30 times a second while something moves.
#pragma once

#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/modulation/content.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/song_timeline.h"
#include "ov_views/shell/views.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::modulation {

class DrawerContent;
class DrawerBar;
class DrawerFace;
class DrawerOverlayView;

// The redraw loop's period while something moves.
inline constexpr std::chrono::nanoseconds kAnimationPeriod{33'333'333};

class ModulationDrawer final : public ModulationPanel, public std::enable_shared_from_this<ModulationDrawer> {
 public:
  static std::shared_ptr<ModulationDrawer> create(std::shared_ptr<model_host::ModelHost> host,
                                                  std::optional<ov_ui::deck::EditGroup> edit_group);
  ~ModulationDrawer() override;

  QWidget* panel_bar(QWidget* bar_focus) override;
  QWidget* panel_content() override;
  QWidget* panel_overlay(QWidget* window) override;
  void release_song_drag() override;
  ov_ui::Subscription observe(std::function<void()> changed) override;

  // The deck's face of the drawer; made once, owned by whoever parents it.
  QWidget* face();
  void finish_interactions();

  const std::shared_ptr<DrawerState>& state() const { return state_; }
  model_host::ModelHost& host() const { return *host_; }
  const std::optional<ov_ui::deck::EditGroup>& edit_group() const { return edit_group_; }
  // Whether the redraw loop runs.
  bool animating() const { return animation_.has_value(); }
  // Decides whether something moves and starts or stops the loop.
  void sync_animation();
  void redraw();

  // Asks for one existing file ("Choose"); the answer comes later, none when
  // the user cancelled. A file panel by default.
  using PathAnswer = std::function<void(std::optional<std::filesystem::path>)>;
  std::function<void(QWidget* window, PathAnswer answer)> path_prompt;
  // The song file for the session sound, asked with `path_prompt`.
  void choose_audio_file(QWidget* window);

  // The song timeline: its view state, and the gestures of its lane.
  song_timeline::SongTimelineState& song_timeline() { return song_; }
  // Asks the host for the song's levels when the song changed.
  const std::shared_ptr<const std::vector<double>>& song_levels();
  void place_song(const song_timeline::Placement& placement);
  // A left press at lane point (x, y); false when it was ignored.
  bool press_song_lane(double x, double y);
  void continue_song_drag(double x);
  // Ends the drag in progress, giving back its scrub.
  void end_song_drag();
  // The pointer over the lane at (x, y), or gone from it.
  void hover_song_lane(std::optional<std::pair<double, double>> at);
  std::optional<model_host::SongScrubToken> begin_song_drag();
  void release_song_drag(const model_host::SongScrubToken& token);

 private:
  ModulationDrawer(std::shared_ptr<model_host::ModelHost> host, std::optional<ov_ui::deck::EditGroup> edit_group);
  void start();

  std::shared_ptr<model_host::ModelHost> host_;
  std::optional<ov_ui::deck::EditGroup> edit_group_;
  std::unique_ptr<DrawerPort> port_;
  std::shared_ptr<DrawerState> state_;
  QPointer<DrawerContent> content_;
  QPointer<DrawerBar> bar_;
  QPointer<DrawerOverlayView> overlay_;
  QPointer<DrawerFace> face_;
  song_timeline::SongTimelineState song_;
  std::optional<ov_ui::Task> animation_;
  ov_ui::Subscription events_;
  ov_ui::EventEmitter<> changed_;
};

}  // namespace ov_views::shell::modulation

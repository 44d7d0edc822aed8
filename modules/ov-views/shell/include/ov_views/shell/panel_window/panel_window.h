// The detached Modulation panel: a floating window around the deck's
// modulation drawer, with a title strip that moves the window, the deck's
// commands handed on to the deck window, no input while a modal dialog of
// another window is up, and its frame remembered 500 ms after it last moved.
// The window opens and closes as the application windows decide; its Close
// command only marks the panel closed in the model.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "ov_prefs/key.h"
#include "ov_prefs/value.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/frames.h"
#include "ov_views/shell/model_host_port.h"
#include "ov_views/shell/shell_window.h"
#include "ov_views/shell/views.h"

namespace ov_ui::deck::surfaces {
class Faceplate;
}

namespace ov_views::shell::files {
class ModalLayer;
}

namespace ov_views::shell::panel_window {

// A frame save waits for the window to rest this long.
inline constexpr ov_ui::Duration kFrameSaveDelay = std::chrono::milliseconds(500);

// The window's frame now, in global coordinates.
Frame frame_to_save(const ShellWindow& window);
// Keeps `frame` as the only entry of panelWindowFrames.v1, unless its text is
// among the stored entries already.
void save_frame(ModelHostPort& host, const Frame& frame);
// Writes one preference through the model; dropped while a modal dialog is
// up.
void set_layout(ModelHostPort& host, ov_prefs::Key key, ov_prefs::PrefValue value);

class TitleStrip;

class PanelWindow : public QWidget {
 public:
  PanelWindow(std::shared_ptr<ModelHostPort> host, std::shared_ptr<ModulationPanel> drawer, WindowRef deck,
              ShellWindow& window);
  ~PanelWindow() override;

  bool blocked() const;
  // Armed by a single press on the title strip, until the pointer moves or
  // the button goes up.
  bool title_drag() const;
  QWidget* bar_focus() const { return bar_focus_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void modal_changed();
  void end_song_gesture();
  void schedule_frame_save();
  void focus_lost();
  void place(QPointer<QWidget>& slot, QWidget* piece, QWidget* parent);

  std::shared_ptr<ModelHostPort> host_;
  std::shared_ptr<ModulationPanel> drawer_;
  WindowRef deck_;
  QPointer<ShellWindow> window_;
  ov_ui::RenderRequest render_request_;
  std::vector<ov_ui::Subscription> subscriptions_;
  std::vector<ov_ui::Subscription> forwarded_;
  ov_ui::Subscription close_command_;
  std::optional<ov_ui::Task> frame_save_;
  QPointer<QWidget> restore_focus_;

  ov_ui::deck::surfaces::Faceplate* faceplate_;
  TitleStrip* strip_;
  QWidget* bar_focus_;
  QWidget* content_area_;
  QPointer<QWidget> bar_;
  QPointer<QWidget> content_;
  QPointer<QWidget> overlay_;
  QPointer<files::ModalLayer> modal_layer_;
  QMetaObject::Connection focus_changed_;
};

}  // namespace ov_views::shell::panel_window

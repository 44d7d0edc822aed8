// "monitor/overlays": the layer in front of the picture with the note that a
// captured window stopped drawing, the live recording's REC display and the
// render deck (progress while a movie renders, the screen switching off and
// the saved card after it). It reads the model at every model event, redraws
// when what it shows changed, and on its own while something moves.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/deck/font.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/monitor/recording.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::monitor::recording {

// What the overlays' keys ask of the deck.
struct DeckEvent {
  enum class Kind : std::uint8_t { Cancel, Done, Reveal };
  Kind kind = Kind::Cancel;
  std::string path;  // Reveal
};

// Everything one draw of the overlays needs, gathered from the model.
struct OverlayState {
  bool recording = false;
  double recorded_seconds = 0;
  RenderPhase phase = RenderPhase::None;
  double progress = 0;
  std::optional<double> speed;  // frames per second, when above 0
  std::optional<Outcome> outcome;
  double preview_time = 0;
  double duration = 0;
  bool window_stalled = false;
  // The render's last picture, encoded; valid while the draw runs.
  const std::vector<std::uint8_t>* preview_bytes = nullptr;
};
// What the model holds of the recording and the foreground render.
OverlayState read_overlay_state(const model_host::ModelHost& model_host);

// Seconds since 1 January 2001: every window blinks and snows together.
double wall_seconds();

class RecordingOverlays : public QWidget {
 public:
  using Reader = std::function<OverlayState(const model_host::ModelHost&)>;
  // `read` gathers the state at every draw.
  RecordingOverlays(model_host::ModelHost& model_host, std::function<void(const DeckEvent&)> on_event,
                    QWidget* parent = nullptr, Reader read = read_overlay_state);
  ~RecordingOverlays() override;

  const OverlayState& state() const { return state_; }
  // The decoded preview of the render, none when there is none or it did not
  // decode.
  const std::optional<QImage>& preview() const { return preview_; }
  std::size_t decodes() const { return decodes_; }
  // How often the overlays have been drawn.
  std::size_t draws() const { return draws_; }
  bool refreshing() const { return refresh_.active(); }
  // Whether the deck covers the picture.
  bool deck_shown() const { return state_.phase != RenderPhase::None; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Screen;
  void render();
  void model_changed();
  void draw();
  void gather();
  void place();

  model_host::ModelHost& model_host_;
  std::function<void(const DeckEvent&)> on_event_;
  Reader read_;
  OverlayState state_;
  OverlayMemory memory_;
  std::optional<std::vector<std::uint8_t>> preview_bytes_;
  std::optional<QImage> preview_;
  std::size_t decodes_ = 0;
  std::size_t draws_ = 0;
  std::optional<ov_ui::deck::Finish> drawn_finish_;
  ov_ui::Subscription subscription_;
  ov_ui::Task refresh_;
  QWidget* stalled_;
  QWidget* live_;
  QWidget* deck_;
  Screen* screen_;
  QWidget* info_;
  QWidget* panel_;
  QWidget* saved_;
};

}  // namespace ov_views::shell::monitor::recording

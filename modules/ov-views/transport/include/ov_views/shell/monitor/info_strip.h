// The info strip's pieces: the engine readouts (frames a second and GPU time
// a frame) and the key that shows the picture without the look while it is
// held.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "ov_ui/update.h"

namespace ov_ui::deck::keys {
class Key;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::monitor::info_strip {

// "23.9 FPS", or "--.- FPS" before the engine reported.
std::string fps_text(std::optional<double> frames_per_second);
// "GPU 4.25 MS", or "GPU -.-- MS".
std::string gpu_text(std::optional<double> milliseconds);

// "monitor/engine-readouts".
class EngineReadouts : public QWidget {
 public:
  explicit EngineReadouts(model_host::ModelHost& model_host, QWidget* parent = nullptr);

 private:
  void render();
  model_host::ModelHost& model_host_;
  ov_ui::Subscription subscription_;
  QWidget* fps_;
  QWidget* gpu_;
};

// The hold gesture of the original key: what to ask of the model (show the
// original, or not) at each step, none for nothing. A hold never latches;
// a click or a key press toggles the latched view.
class OriginalHold {
 public:
  std::optional<bool> press(bool latched);
  // The key's activation; a mouse hold's click comes before its release.
  std::optional<bool> activate(bool latched) const;
  std::optional<bool> release();
  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
};

// "monitor/original", in front of the picture.
class OriginalKey : public QWidget {
 public:
  explicit OriginalKey(model_host::ModelHost& model_host, QWidget* parent = nullptr);
  ~OriginalKey() override;
  void set(bool disabled);
  const OriginalHold& hold() const { return hold_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void send(std::optional<bool> shows);
  model_host::ModelHost& model_host_;
  OriginalHold hold_;
  bool disabled_ = false;
  ov_ui::deck::keys::Key* key_;
};

}  // namespace ov_views::shell::monitor::info_strip

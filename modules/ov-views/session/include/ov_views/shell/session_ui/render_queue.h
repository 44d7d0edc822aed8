// The Render Queue window: the model's batch of movie renders, drawn afresh
// from the model on every model event. Adds movies, chooses the codec of new
// jobs, pauses and resumes the queue, cancels, retries and reveals jobs and
// clears finished ones, each as one intent to the model host; it keeps no
// queue state of its own.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ov_ui/element_scope.h"
#include "ov_ui/update.h"

namespace ov_model {
struct Intent;
}
namespace ov_ui::deck::surfaces {
class Faceplate;
}
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell::secondary_menus {
class DeckWindows;
class SecondaryMenuBinding;
}  // namespace ov_views::shell::secondary_menus

namespace ov_views::shell::session_ui {

// Where a movie added to the queue is written: "{stem} - Orvelune.mov" for
// the ProRes codecs (0, 1), ".mp4" for the others, in `folder`.
std::string queue_destination(const std::string& folder, const std::string& movie, std::uint32_t codec);

// Replaces how Reveal shows a rendered file (null: the file manager's).
void set_reveal(std::function<void(const std::string&)> reveal);

class RenderQueueWindow final : public QWidget {
 public:
  RenderQueueWindow(std::shared_ptr<model_host::ModelHost> host, std::weak_ptr<secondary_menus::DeckWindows> windows,
                    QWidget* parent = nullptr);
  ~RenderQueueWindow() override;

  // The two panels, then the jobs with the model's codec.
  void add_movies();
  // Dropped while a dialog owns the interface.
  void dispatch(ov_model::Intent intent);

 private:
  void render();

  std::shared_ptr<model_host::ModelHost> host_;
  ov_ui::deck::surfaces::Faceplate* face_;
  ov_ui::ElementScope scope_;
  std::unique_ptr<secondary_menus::SecondaryMenuBinding> binding_;
  ov_ui::Subscription subscription_;
  ov_ui::RenderRequest render_;
};

}  // namespace ov_views::shell::session_ui

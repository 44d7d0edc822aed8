// The set strip: nine pads for the first nine session looks (a click shows
// the look now, a right press opens the look menu, a drag carries it to the
// sequence) and empty slots that keep the current settings as a new one.
#pragma once
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_model/session/id.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_model::model {
class Model;
}
namespace ov_ui {
class ElementScope;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform {
namespace preview {
class CuePreviews;
}
namespace rename {
class RenameLookDialog;
}

namespace strip {

struct Pad {
  ov_model::session::Id id;
  std::size_t number = 0;  // 1 … 9
  double period = 1;       // seconds per cycle of the queued ring
  std::string name;
  bool selected = false;
  bool on_screen = false;
  bool queued = false;
  bool clickable = false;

  bool operator==(const Pad&) const = default;
};

// The pads of one render: the first nine session looks.
std::vector<Pad> pads(const ov_model::model::Model& model);
// The queued ring's cycle: the beats to the pending launch (else the launch
// grid), at least a quarter beat, in seconds, kept within 0.25 … 4.
double queued_period(std::optional<double> pending_beat, std::int64_t whole_beat, double grid_beats, double bpm);
// "Session look 3, Warm tape, on screen, queued".
std::string pad_label(const Pad& pad);

enum class Accent : std::uint8_t { OnAir, Queued, Selected, Idle };
Accent accent(const Pad& pad);

// "perform/set-strip/pads".
class SetStrip final : public QWidget {
 public:
  SetStrip(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  ~SetStrip() override;
  void render();

  void open_menu(const ov_model::session::Id& look, QPointF at);
  bool menu_open() const { return menu_.has_value(); }
  void choose(const std::string& item);  // empty: dismissed
  const std::shared_ptr<preview::CuePreviews>& previews() const { return previews_; }

 private:
  std::shared_ptr<model_host::ModelHost> host_;
  std::shared_ptr<preview::CuePreviews> previews_;
  std::vector<QWidget*> cells_;  // nine, each a pad or a slot
  std::optional<std::pair<ov_model::session::Id, QPointF>> menu_;
  std::unique_ptr<rename::RenameLookDialog> rename_;
  std::unique_ptr<ov_ui::ElementScope> overlays_;
  ov_ui::RenderRequest render_request_;
  ov_ui::Subscription subscription_;
  ov_ui::Subscription previews_changed_;
  ov_ui::Subscription finish_;
  ov_ui::Task ring_;
};

}  // namespace strip
}  // namespace ov_views::shell::perform

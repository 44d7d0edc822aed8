// The control panel of one session look, under its name on the context
// card: show it or edit it, how the keys 1–9 launch, the look-actions menu,
// the external-triggers key and what the look carries besides its look.
#pragma once
#include <QPointF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ov_model/session/id.h"
#include "ov_ui/update.h"

namespace ov_model::model {
class Model;
}
namespace ov_model::session {
struct Cue;
}
namespace ov_ui {
class ElementScope;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::perform {
namespace rename {
class RenameLookDialog;
}

namespace saved_control {

// Edits may not start, but launching and the launch grid stay possible
// while a take records.
bool launchable(const ov_model::model::Model& model);
// "KEYS 1–9 · BAR".
std::string launch_policy_label(std::uint8_t launch);
// "Resolume · Layer 2 · Clip 5", "Resolume · Column 3", else "OSC button".
std::string trigger_label(std::string_view address);
// "0 seconds", "1 minute", "2 hours".
std::string relative_age(double seconds);

// "perform/saved-look-control".
class SavedLookControlPanel final : public QWidget {
 public:
  explicit SavedLookControlPanel(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  // Cancels learning that belongs to its look.
  ~SavedLookControlPanel() override;

  // Another look resets what belonged to the last one.
  void set(const ov_model::session::Id& look);
  void render();

  void open_menu(QPointF at);
  void choose(const std::string& item);  // empty: dismissed
  const std::string& feedback() const { return feedback_; }
  bool triggers_shown() const { return triggers_shown_; }

 private:
  bool learning_here() const;
  void cancel_learning();
  void render_triggers(ov_ui::ElementScope& scope, const ov_model::session::Cue& look, bool learning);
  void render_learning(ov_ui::ElementScope& scope, const ov_model::session::Cue& look);
  void plain_key(ov_ui::ElementScope& scope, const std::string& id, const std::string& label, bool enabled,
                 std::optional<bool> lit, std::function<void()> press);

  std::shared_ptr<model_host::ModelHost> host_;
  std::optional<ov_model::session::Id> look_;
  std::string feedback_;
  std::unique_ptr<rename::RenameLookDialog> rename_;
  std::optional<QPointF> menu_anchor_;
  bool triggers_shown_ = false;
  bool contents_shown_ = false;
  std::optional<ov_model::session::Id> details_;
  std::unique_ptr<ov_ui::ElementScope> scope_;
  std::size_t osc_observer_ = 0;
  ov_ui::RenderRequest render_request_;
};

}  // namespace saved_control
}  // namespace ov_views::shell::perform

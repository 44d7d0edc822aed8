// The picture's own keys: "O" held shows the unprocessed picture, "Z" fits
// the picture, "?" opens a help card listing the picture's keys. The deck
// binds them to its picture area on every render of that area.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

#include "ov_ui/keys/key_router.h"
#include "ov_ui/update.h"

class QWidget;

namespace ov_ui::deck {
class EditGroup;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::inspector::shortcuts {

// One per picture area: whether the original is held and the help is open.
class State final : public QObject {
 public:
  State(QWidget& picture, std::shared_ptr<model_host::ModelHost> host);
  ~State() override;

  bool original_held() const { return original_held_; }
  bool help_open() const { return help_open_; }
  // Lets go of a held original; nothing when none is held.
  void release();
  // Draws the marker and the help card as the flags say.
  void render();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend State& bind(QWidget&, std::shared_ptr<model_host::ModelHost>, ov_ui::deck::EditGroup*);
  // Listens on the window the picture is in now.
  void follow_window();
  void key_down(const ov_ui::KeyDown& key, ov_ui::DispatchContext& context);
  void dispatch_original(bool on);
  void render_once();

  QWidget& picture_;
  std::shared_ptr<model_host::ModelHost> host_;
  bool original_held_ = false;
  bool help_open_ = false;
  ov_ui::Subscription key_listener_;
  std::shared_ptr<int> settle_token_ = std::make_shared<int>(0);
  bool registered_ = false;
  bool rendering_ = false;
  bool render_again_ = false;
  QPointer<QWidget> window_;
};

// Attaches the keys to `picture` (once) and draws what the state shows; the
// edit group's settling lets go of the original and closes the help.
State& bind(QWidget& picture, std::shared_ptr<model_host::ModelHost> host, ov_ui::deck::EditGroup* edit_group);

}  // namespace ov_views::shell::inspector::shortcuts

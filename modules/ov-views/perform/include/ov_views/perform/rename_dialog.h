// The small dialog that renames a session look. While open it holds the
// model host's modal slot and lays a layer over its window that keeps the
// pointer from everything beneath; the model trims and checks the name.
#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

#include "ov_model/session/id.h"
#include "ov_ui/question.h"
#include "ov_ui/update.h"

namespace ov_ui::text_editor {
class TextEditorView;
}
namespace ov_ui::deck::keys {
class Key;
}
namespace ov_views::model_host {
class ModalClaim;
class ModelHost;
}

namespace ov_views::shell::perform::rename {

class RenameLookDialog final : public QWidget {
 public:
  // None when a dialog already holds the slot, the performance cannot be
  // edited or the look is not in the session.
  static std::unique_ptr<RenameLookDialog> present(std::shared_ptr<model_host::ModelHost> host,
                                                   const ov_model::session::Id& look, QWidget* window);
  // Gives the slot back (and the focus) when still open.
  ~RenameLookDialog() override;

  void finish(bool accept);
  void cycle_focus(bool forward);
  bool active() const { return active_; }
  bool owns_modal() const;
  ov_ui::text_editor::TextEditorView& editor() const { return *editor_; }
  QWidget* rename_key() const;
  QWidget* cancel_key() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  RenameLookDialog(std::shared_ptr<model_host::ModelHost> host, const ov_model::session::Id& look, QWidget* window,
                   const std::string& name);
  void restore_focus();

  std::shared_ptr<model_host::ModelHost> host_;
  ov_model::session::Id look_;
  QPointer<QWidget> window_;
  QPointer<QWidget> previous_focus_;
  ov_ui::text_editor::TextEditorView* editor_ = nullptr;
  ov_ui::deck::keys::Key* rename_ = nullptr;
  ov_ui::deck::keys::Key* cancel_ = nullptr;
  bool active_ = false;
  // The window itself: it goes on taking the name while the others are
  // blocked.
  std::unique_ptr<model_host::ModalClaim> claim_;
  ov_ui::Question question_;
  ov_ui::Subscription editor_events_;
  std::vector<ov_ui::Subscription> actions_;
};

}  // namespace ov_views::shell::perform::rename

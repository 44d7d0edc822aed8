// The reference guide window's view: the chosen reference picture, the
// looks of a focus rendered on a frozen frame of the footage and ranked by
// how close their texture comes, and the key that applies the chosen one.
// Nothing reaches the output until "Apply look".
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ov_ui/update.h"
#include "ov_views/guides/reference_picture.h"
#include "ov_views/guides/suggestions.h"

class QLabel;
class QVBoxLayout;
namespace ov_ui::deck {
class DeckText;
namespace keys {
class Key;
}
namespace surfaces {
class SectionHeader;
}
}  // namespace ov_ui::deck
namespace ov_ui::rack {
class RackChoice;
}
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell::secondary_menus {
class DeckWindows;
class SecondaryMenuBinding;
}  // namespace ov_views::shell::secondary_menus

namespace ov_views::shell::guides::reference {

inline constexpr std::string_view kChooseMessage = "Choose a reference frame. Nothing is uploaded.";
inline constexpr std::string_view kUnreadable =
    "This image could not be read. Choose a PNG, JPEG or another supported still image.";

// The open panel's answer: cancelled, a failure's text, or the file.
struct NoFile {};
using PanelAnswer = std::variant<NoFile, std::string, std::filesystem::path>;
// Shows a panel for one still picture with `message`; calls back once, on
// the UI thread, or drops the callback unanswered.
using OpenFile = std::function<void(std::string_view message, std::function<void(PanelAnswer)> answer)>;
// Runs a job away from the UI thread.
using Background = std::function<void(std::function<void()> job)>;

class PictureFrame;
class SuggestionRow;

class ReferenceGuideWindow : public QWidget {
 public:
  ReferenceGuideWindow(model_host::ModelHost& host, OpenFile open_file,
                       std::weak_ptr<secondary_menus::DeckWindows> windows, Background background = {},
                       QWidget* parent = nullptr);
  ~ReferenceGuideWindow() override;

  void choose_reference();
  void refresh();
  void set_focus(ReferenceFocus focus);
  void select(const std::string& look_id);
  void toggle_original();
  void apply_look();

  const Suggestions& suggestions() const { return suggestions_; }
  const Image& reference_image() const { return reference_image_; }
  bool shows_original() const { return show_original_; }

 private:
  void render();
  void read(std::filesystem::path path);
  void finish_pass(const Pass& pass, std::optional<ov_host::HostResult<ov_host::RenderedImages>> reply);
  QString changes_line(const Candidate& candidate) const;

  model_host::ModelHost& host_;
  OpenFile open_file_;
  Background background_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Suggestions suggestions_;
  Image reference_image_;
  bool show_original_ = false;

  ov_ui::RenderRequest render_;
  std::vector<ov_ui::Subscription> subscriptions_;
  std::unique_ptr<secondary_menus::SecondaryMenuBinding> binding_;
  QWidget* face_;
  ov_ui::deck::surfaces::SectionHeader* header_;
  QLabel* intro_;
  ov_ui::deck::keys::Key* choose_;
  ov_ui::rack::RackChoice* focus_;
  ov_ui::deck::keys::Key* refresh_;
  PictureFrame* reference_frame_;
  PictureFrame* look_frame_;
  QLabel* changes_;
  QLabel* message_;
  QWidget* rows_;
  QVBoxLayout* rows_layout_;
  std::vector<SuggestionRow*> rows_list_;
  ov_ui::deck::keys::Key* original_;
  QLabel* frozen_note_;
  ov_ui::deck::keys::Key* apply_;
  QLabel* footer_;
};

}  // namespace ov_views::shell::guides::reference

// The workflow guide window's view: one printed page that walks through
// Source → Look → Shape → Save or deliver for three kinds of material, with
// keys that apply a starting look, show the modulation panel, choose
// footage, save the session or export. It keeps nothing of its own: each
// draw reads the current look, the footage and the export from the model.
#pragma once

#include <QLabel>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ov_ui/update.h"

class QScrollArea;
namespace ov_ui::deck {
class DeckText;
namespace keys {
class Key;
}
namespace surfaces {
class PrintedBox;
class SectionHeader;
}
}  // namespace ov_ui::deck
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell::secondary_menus {
class DeckWindows;
class SecondaryMenuBinding;
}  // namespace ov_views::shell::secondary_menus

namespace ov_views::shell::guides {

// A short explanation in the deck typeface, wrapping.
class GuideNote : public QLabel {
 public:
  explicit GuideNote(const QString& text, QWidget* parent = nullptr);
  void set_dark(bool dark);
};

// A step: its title in capitals over its explanation.
class GuideStep : public QWidget {
 public:
  GuideStep(const QString& title, const QString& text, QWidget* parent = nullptr);
  void set_dark(bool dark);

 private:
  QString title_;
  ov_ui::deck::DeckText* heading_;
  GuideNote* note_;
};

class WorkflowGuideWindow final : public QWidget {
 public:
  WorkflowGuideWindow(std::shared_ptr<model_host::ModelHost> host,
                      std::weak_ptr<secondary_menus::DeckWindows> windows, QWidget* parent = nullptr);
  ~WorkflowGuideWindow() override;

  // The page's texts in reading order: headings, steps, notes and key
  // labels as they are drawn.
  std::vector<QString> texts() const;

 private:
  void render();
  void build_boxes(QWidget& column);
  QWidget* starting_look(const QString& name);
  void apply(const std::string& look_id);
  void show_modulation();

  std::shared_ptr<model_host::ModelHost> host_;
  std::weak_ptr<secondary_menus::DeckWindows> windows_;
  ov_ui::RenderRequest render_;
  std::vector<ov_ui::Subscription> subscriptions_;
  std::unique_ptr<secondary_menus::SecondaryMenuBinding> binding_;
  QWidget* face_;
  QScrollArea* scroll_ = nullptr;
  ov_ui::deck::surfaces::SectionHeader* header_;
  ov_ui::deck::DeckText* path_;
  QLabel* current_look_;
  ov_ui::deck::keys::Key* choose_;
  ov_ui::deck::keys::Key* modulation_;
  ov_ui::deck::keys::Key* save_;
  ov_ui::deck::keys::Key* export_;
  // Drawn again in each finish: a box, its title and note.
  std::vector<std::pair<ov_ui::deck::surfaces::PrintedBox*, std::pair<QString, QString>>> boxes_;
  // Each starting look's container and key, by name.
  std::map<QString, std::pair<QWidget*, ov_ui::deck::keys::Key*>> looks_;
};

}  // namespace ov_views::shell::guides

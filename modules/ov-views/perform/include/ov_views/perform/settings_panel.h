// The performance settings: the compact drop-down choice, the labels of
// advance lengths and glides, and the settings popover's content
// (auto-advance, hit tuning, order and the default transition).
#pragma once
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/update.h"
#include "ov_views/perform/perform.h"

namespace ov_ui {
class ElementScope;
}
namespace ov_ui::deck {
class EditGroup;
namespace keys {
class Key;
}
}  // namespace ov_ui::deck

namespace ov_views::shell::perform::clock {

// "1 Beat", "2 Beats", "1 Bar", "8 Bars".
std::string cadence_label(double beats);
// "1 Beat(s)", "0.25 Beat(s)": the shortest form that reads back exactly.
std::string glide_label(double beats);
// "1.00×"; "150 ms" for the hit gap.
std::string sensitivity_text(double value);
std::string gap_text(double seconds);

struct ChoiceOption {
  QString label;
  PerformIntent intent;
};

// A key showing the current value and " ▾" that opens a menu of options;
// choosing one sends its intent.
class Choice final : public QWidget {
 public:
  struct Props {
    std::string id;
    QString current;
    std::vector<ChoiceOption> options;
    bool enabled = true;
  };
  Choice(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  ~Choice() override;
  void set(Props props);

  bool is_open() const;
  void press();
  // A row's position, or none for a dismissal.
  void chose(std::optional<std::size_t> row);

 private:
  void render_menu();

  std::shared_ptr<model_host::ModelHost> host_;
  Props props_;
  ov_ui::deck::keys::Key* key_;
  std::optional<QRectF> anchor_;
  std::unique_ptr<ov_ui::ElementScope> menu_;
};

std::vector<ChoiceOption> cadence_options();

// "perform/settings": the settings popover's content. Its owner renders it
// with the popover, and once more when other rows show: rows made in this render
// are measured only after it.
class SettingsPanel final : public QWidget {
 public:
  SettingsPanel(std::shared_ptr<model_host::ModelHost> host, std::shared_ptr<ov_ui::deck::EditGroup> edit_group,
                QWidget* parent = nullptr);
  ~SettingsPanel() override;
  // True when other rows show than at the last render.
  bool render();

 private:
  std::shared_ptr<model_host::ModelHost> host_;
  std::shared_ptr<ov_ui::deck::EditGroup> edit_group_;
  std::unique_ptr<ov_ui::ElementScope> advance_;
  std::unique_ptr<ov_ui::ElementScope> panel_;
  QWidget* panel_widget_;
  int rows_ = -1;
};

}  // namespace ov_views::shell::perform::clock

// The Video out page's own pieces: an output's power block (switch, label,
// lamp and status readout), a text link, and the glass that holds the NDI
// source name field.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/update.h"

namespace ov_views::shell::midi_ui::panel {
class StatusDisplay;
}

namespace ov_views::shell::setup::output_page {

struct OutputStatus;

class PowerBlock final : public QWidget {
 public:
  struct Props {
    std::string id;  // the switch's
    QString label;
    bool on = false;
    bool disabled = false;
    bool dark = false;
    std::function<void(bool)> on_change;
    ov_ui::deck::keys::FeedbackHandler on_feedback;
  };
  explicit PowerBlock(QWidget* parent = nullptr);
  void set(const Props& props, const OutputStatus& status);

 private:
  ov_ui::deck::keys::ToggleKey* key_;
  ov_ui::deck::DeckText* label_;
  midi_ui::panel::StatusDisplay* status_;
};

// Underlined text that runs `on_click` when clicked or pressed from the
// keyboard.
class LinkText final : public ov_ui::deck::DeckText {
 public:
  explicit LinkText(QWidget* parent = nullptr);
  void set(const QString& text, bool dark, std::function<void()> on_click);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> on_click_;
  ov_ui::Subscription click_;
};

// The glass that shows the page's NDI name field; the field itself belongs
// to the page and outlives any glass.
class NameGlass final : public ov_ui::deck::surfaces::SmokedGlass {
 public:
  explicit NameGlass(QWidget* parent = nullptr);
  ~NameGlass() override;
  void hold(QWidget* field);

 private:
  QPointer<QWidget> field_;
};

}  // namespace ov_views::shell::setup::output_page

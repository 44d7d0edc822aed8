// The one-line panel under the picture that says what the program picture
// is doing: the look on screen, a word for the performance's state, and
// what comes next or the launch waiting for the clock.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ov_ui/update.h"

namespace ov_model::model {
class Model;
}
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_ui::deck {
class DeckText;
namespace keys {
class Key;
}
namespace surfaces {
class SmokedGlass;
}
}  // namespace ov_ui::deck
namespace ov_views::shell::monitor::fitting {
class FittedText;
}

namespace ov_views::shell {

struct ProgramText {
  QString name;
  QString word;
  std::optional<QString> next;
  bool queued = false;  // `next` names the launch waiting for the clock
  bool operator==(const ProgramText&) const = default;
};

ProgramText program_text(const ov_model::model::Model& model);

// A playhead in seconds as m:ss.sss.
QString set_time(double seconds);

// Follows the performance on its own: its changes come many times a second
// and redraw nothing else of the deck.
class ProgramStrip : public QWidget {
 public:
  // `cancel`: the queued launch's Cancel key.
  ProgramStrip(std::shared_ptr<model_host::ModelHost> host, std::function<void()> cancel, QWidget* parent = nullptr);
  // Shows the model as it is now.
  void refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void set(const ProgramText& text);

  std::shared_ptr<model_host::ModelHost> host_;
  std::function<void()> cancel_launch_;
  ov_ui::Subscription subscription_;
  std::optional<ProgramText> shown_;
  ov_ui::deck::surfaces::SmokedGlass* glass_;
  monitor::fitting::FittedText* name_;
  ov_ui::deck::DeckText* word_;
  monitor::fitting::FittedText* next_;
  ov_ui::deck::keys::Key* cancel_;
};

}  // namespace ov_views::shell

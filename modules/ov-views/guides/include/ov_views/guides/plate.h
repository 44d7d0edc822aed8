// The guide windows' printed-panel pieces: a printed box, a key whose click
// goes through the model host, the faceplate under a window's content and a
// small dark tip.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "ov_ui/deck/key_rules.h"
#include "ov_ui/deck/keys.h"

namespace ov_ui::deck::surfaces {
class PrintedBox;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::guides::plate {

ov_ui::deck::surfaces::PrintedBox* printed_box(const QString& title, const std::optional<QString>& note,
                                               QWidget* content);

// The click a key's feedback plays; a step plays the selector's click.
std::uint8_t gesture_kind(ov_ui::deck::keys::KeyFeedback feedback);

// Compact and enabled; change either before setting the props. The click
// sounds unless a dialog is up or the host is shutting down; the press
// handler runs either way.
ov_ui::deck::keys::Key::Props key(std::string id, QString label, std::function<void()> on_press,
                                  model_host::ModelHost& host);

// Puts the deck's faceplate under `element` as its first child, filling it.
// Call it before adding children.
void faceplate(QWidget& element, bool dark);

// A tooltip's card: one wrapping text, 320 px wide at most, dark in both
// finishes.
class Tip : public QWidget {
 public:
  explicit Tip(QString text, QWidget* parent = nullptr);
};

}  // namespace ov_views::shell::guides::plate

// What holds the places of the views the deck lays out before their own
// modules exist: each has the view's element id and accessible name, takes
// the room the layout gives it and shows its name, so that the window reads
// as it will. Their modules replace them one by one.
#pragma once

#include <QString>
#include <QWidget>
#include <string>


namespace ov_ui::deck {
class DeckText;
namespace surfaces {
class InsetPanel;
}
}  // namespace ov_ui::deck

namespace ov_views::shell {

class StandIn : public QWidget {
 public:
  // `inset`: the view is a panel of its own, drawn pressed into the plate.
  StandIn(std::string id, QString name, bool inset, QWidget* parent = nullptr);
  // The caption in capitals at the top left; the name when none is given.
  void set_caption(const QString& caption);
  // Draws again in the kit's current finish.
  void restyle();

 private:
  QString caption_text_;
  ov_ui::deck::surfaces::InsetPanel* inset_ = nullptr;
  ov_ui::deck::DeckText* caption_;
};

}  // namespace ov_views::shell

// The main window's arrangement under the deck's root: the header, the MIDI
// banner, the body with the sidebar, the bezel round the picture and the
// right column, the bottom strip, the status bar, and above them the preview
// menu and the modal layer. Made once; each render says what shows and how
// wide the side columns are.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "deck_header.h"
#include "program_strip.h"
#include "strips.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/element_scope.h"
#include "ov_views/shell/deck_layout.h"

class QBoxLayout;
class QWidget;

namespace ov_ui::deck {
class DeckText;
}
namespace ov_ui::deck::surfaces {
class Faceplate;
class SmokedGlass;
}  // namespace ov_ui::deck::surfaces

namespace ov_views::shell {

class Deck;
struct DeckChildren;
class StandIn;
namespace monitor {
class IdleKeys;
class PictureArea;
struct PictureProps;
}  // namespace monitor

// What one render shows.
struct MainLayoutProps {
  SideWidths widths;
  bool saved_looks_tab = false;  // the sidebar shows the session looks
  bool simple = false;           // the right column is the compact panel
  bool midi_learn = false;
  bool movie = false;            // the transport shows
  bool idle_keys = false;  // the keys over the idle card
  bool live_key = false;   // the deck has a source button
  SourceStripProps source;
  StatusStripProps status;
  std::optional<std::string> error_text;
  bool modal_layer = false;
  HeaderProps header;
};

class DeckLayout {
 public:
  DeckLayout(Deck& deck, DeckChildren& children, DropHandler on_drop);
  ~DeckLayout();
  void render(const MainLayoutProps& props, const monitor::PictureProps& picture);
  monitor::PictureArea& picture() { return *picture_; }
  // The faceplate round the picture; repainted when the picture moves.
  QWidget& faceplate();
  void resized();

 private:
  QWidget* container(const char* id, QBoxLayout* layout, QWidget* parent);
  // The first control of `column` that takes the Tab key, else the deck.
  void focus_first_in(QWidget* column);

  Deck& deck_;
  DeckChildren& children_;
  ov_ui::deck::surfaces::Faceplate* faceplate_;
  // The finish the faceplate was last set in: set again only when it changes.
  std::optional<ov_ui::deck::Finish> faceplate_finish_;
  DeckHeader* header_;
  QWidget* banner_;
  QWidget* sidebar_;
  QBoxLayout* sidebar_layout_;
  QWidget* right_column_;
  QBoxLayout* right_layout_;
  QWidget* bottom_strip_;
  SourceStrip* source_strip_;
  StatusStrip* status_strip_;
  ProgramStrip* program_strip_;
  monitor::IdleKeys* idle_keys_;
  monitor::PictureArea* picture_;
  QWidget* status_bar_;
  ov_ui::ElementScope overlays_;
};

}  // namespace ov_views::shell

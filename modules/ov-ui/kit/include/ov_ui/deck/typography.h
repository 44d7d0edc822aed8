// The deck faces in Qt's font database, the deck font on widgets, and the
// deck's finish. UI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "ov_core/result.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/update.h"

class QWidget;

namespace ov_ui::deck {

// The folder holding the deck faces: beside the program
// (../share/orvelune/Fonts, an installed prefix), else the source tree's
// app/Resources/Fonts (a build folder); empty when neither has them.
std::filesystem::path deck_fonts_folder();

// Registers the twelve faces, in table order, once per process. The entry
// calls it before ov_ui::init and, on failure, prints
// "orvelune: deck fonts: <error>" and goes on without them.
ov_core::Result<void, std::string> register_fonts();

// Sets `widget`'s font (inherited by its children) to `font`'s instance at
// its size; deck text sets its lines deck_line_height(size) apart.
void deck_font(QWidget& widget, const DeckFont& font);

// The finish every deck widget reads when it renders.
struct Theme {
  Finish finish = Finish::Silver;

  // Installs `finish` and tells the observers (after the update), unless it
  // is already the installed finish.
  static void set_finish(Finish finish);
  // The installed finish; Silver until the first set_finish.
  static Finish current();
  static Subscription observe(std::function<void()> observer);
};

inline bool is_dark(Finish finish) { return finish == Finish::Black; }

}  // namespace ov_ui::deck

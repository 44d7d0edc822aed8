// The views a deck holds for its whole life, made at construction for its
// kind of window. Null where the kind has none.
#pragma once

#include <QPointer>

#include "stand_ins.h"

namespace ov_views::shell {

struct DeckChildren {
  // The main deck's side panels and bottom strip.
  QPointer<StandIn> look_library;
  QPointer<StandIn> saved_looks;
  QPointer<StandIn> controls;
  QPointer<StandIn> simple_panel;
  QPointer<StandIn> modulation_drawer;
  // Both decks.
  QPointer<StandIn> transport;
  QPointer<StandIn> no_signal;
  QPointer<ModeHint> mode_hint;

  static std::unique_ptr<DeckChildren> make(bool viewer, QWidget* parent);
};

}  // namespace ov_views::shell

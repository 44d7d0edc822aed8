// The views a deck holds for its whole life, made at construction for its
// kind of window: another module's view where the deck's options give its
// constructor, else a stand-in. Null where the kind has none.
#pragma once

#include <QPointer>
#include <vector>

#include "ov_views/shell/deck_parts.h"
#include "ov_views/shell/monitor/viewer.h"
#include "stand_ins.h"

namespace ov_views::shell {

struct DeckChildren {
  // The main deck's side panels and bottom strip.
  QPointer<QWidget> look_library;
  QPointer<QWidget> saved_looks;
  QPointer<QWidget> controls;
  QPointer<QWidget> simple_panel;
  // Over either, in the right column; none without its module.
  QPointer<QWidget> context_card;
  // The bottom strip: the drawer's face, when its module gives one, over the
  // live dock.
  QPointer<QWidget> modulation_drawer;
  QPointer<QWidget> live_dock;
  // What the panel window shows of the drawer; none with the stand-in.
  std::shared_ptr<ModulationPanel> drawer_panel;
  QPointer<QWidget> source_button;
  QPointer<QWidget> midi_button;
  QPointer<QWidget> export_button;
  QPointer<QWidget> record_key;
  QPointer<QWidget> midi_banner;
  // In the status strip; the strip moves them into the arrangement it shows.
  QPointer<QWidget> status_lamps;
  QPointer<QWidget> output_lamps;
  QPointer<QWidget> engine_readouts;
  // Both decks.
  QPointer<QWidget> transport;
  QPointer<QWidget> export_review;
  QPointer<QWidget> no_signal;
  QPointer<monitor::viewer::ModeHint> mode_hint;

  static std::unique_ptr<DeckChildren> make(bool viewer, const DeckParts& parts, const DeckPartContext& context);

  // The views that end their gestures when the deck settles, in the order
  // they settle.
  std::vector<DeckPart*> settling() const;
};

}  // namespace ov_views::shell

// How the views of other modules take their places in the deck, and what the
// deck reaches of the flows other modules own. A place whose constructor is
// absent keeps its stand-in; a hook that is absent leaves its command without
// effect.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ov_core/result.h"
#include "ov_schema/param_id.h"
#include "ov_ui/update.h"
#include "ov_views/shell/deck_layout.h"

class QWidget;

namespace ov_ui::deck {
class EditGroup;
}
namespace ov_views::model_host {
class ModelHost;
struct MovieExportPresentation;
}  // namespace ov_views::model_host

namespace ov_views::shell {

class ModulationPanel;

// What a view built for the deck may answer besides being a widget. The deck
// finds it with dynamic_cast on the widget the constructor returned.
class DeckPart {
 public:
  virtual ~DeckPart() = default;
  // Ends a half-done gesture (a drag, a scrub, a pending edit) before a
  // dialog opens over the deck.
  virtual void finish_interactions() {}
  // The inspector: shows the control in its rack.
  virtual void reveal_control(ov_schema::ParamId) {}
  // The live dock: closes its clock popover, as a dialog opening over the
  // deck does.
  virtual void close_clock() {}
  // The live dock: takes the modulation drawer's key into its transport
  // row; false where there is no such row.
  virtual bool place_modulation_key(QWidget*) { return false; }
  // The source button: opens its source picker for the main picture.
  virtual void present_source_picker() {}
};

// The export review sheet: presented by the deck's export request and shown
// while it holds the model host's modal slot with its own grant.
class ExportReviewPart : public DeckPart {
 public:
  virtual bool is_open() const = 0;
  virtual std::optional<model_host::MovieExportPresentation> grant() const = 0;
  // Claims the modal slot and opens; nothing when the slot is taken.
  virtual void present() = 0;
  // Closes and gives the grant back.
  virtual void dismiss() = 0;
  // `changed` runs when the review opens or closes.
  virtual ov_ui::Subscription observe(std::function<void()> changed) = 0;
};

struct DeckPartContext {
  std::shared_ptr<model_host::ModelHost> model_host;
  // Shared by the inspector, the drawer and the simple panel: their pending
  // edits commit together before a dialog opens.
  std::shared_ptr<ov_ui::deck::EditGroup> edit_group;
  // The side columns' widths of the last render of the main window.
  std::shared_ptr<std::optional<SideWidths>> side_widths;
  // The window the deck is the root view of.
  QWidget* window = nullptr;
  // The widget's parent: the deck.
  QWidget* parent = nullptr;
};

using DeckPartFactory = std::function<QWidget*(const DeckPartContext&)>;

// The modulation drawer: its face in the deck's bottom strip, over the live
// dock (a DeckPart when it has gestures to end; none leaves the dock alone
// there), and the panel the detached panel window shows.
struct DrawerPiece {
  QWidget* face = nullptr;
  std::shared_ptr<ModulationPanel> panel;
};
using DrawerPartFactory = std::function<DrawerPiece(const DeckPartContext&)>;

// The views the main deck places (the viewer deck has the transport and the
// export review alone).
struct DeckParts {
  DeckPartFactory look_library;   // "library", the sidebar
  DeckPartFactory saved_looks;    // "perform/saved-looks", the sidebar's session tab
  DeckPartFactory controls;       // "inspector", the right column in the full mode
  DeckPartFactory simple_panel;   // "simple", the right column in the Tovi mode
  DeckPartFactory transport;      // "monitor/transport", under the picture while a movie plays
  DeckPartFactory live_dock;      // "perform/live-dock", the bottom strip: the drawer's face in the deck
  // What the performer works on, over the inspector or the simple panel; it
  // hides itself while there is nothing to describe.
  DeckPartFactory context_card;
  DeckPartFactory export_review;  // must return an ExportReviewPart
  DrawerPartFactory modulation_drawer;  // the bottom strip and the panel window
  // The header's keys of other views.
  DeckPartFactory source_button;  // the source picker's key
  DeckPartFactory midi_button;    // MIDI learn
  DeckPartFactory export_button;  // shown while no live source runs
  DeckPartFactory record_key;     // "Record Output", shown while a live source runs
  // Under the header while MIDI learn mode is on.
  DeckPartFactory midi_banner;  // "midi/banner"
  // The frame-sharing lamp in the status strip beside the status lamps.
  DeckPartFactory output_lamps;  // "monitor/output-lamps"
};

// The session flows, each given the deck's window.
struct DeckServices {
  // ToggleMidiLearn; without it the deck flips the model's flag alone.
  std::function<void()> toggle_midi_learn;
  std::function<void(QWidget*)> new_session;
  std::function<void(QWidget*)> open_session;
  std::function<void(QWidget*, const std::string&)> open_recent_session;
  std::function<void(QWidget*)> save_session;
  std::function<void(QWidget*)> save_session_as;
  std::function<void(QWidget*)> recover_session;
  std::function<void(QWidget*)> discard_session_recovery;
};

// The file panels the deck's file tasks ask. Each shows its panel, returns
// at once and calls `answered` at most once, later, on the UI thread: with a
// path, with none when the user cancelled, or with an error text. A panel
// that cannot be shown returns its error instead.
using PathAnswer = ov_core::Result<std::optional<std::string>, std::string>;
using PathAnswered = std::function<void(PathAnswer)>;
struct DeckPrompts {
  // One existing file; `button` is the default button's text.
  std::function<ov_core::Result<void, std::string>(QWidget* window, const std::string& button, PathAnswered)>
      open_file;
  // A file to write, starting in `directory` with `suggested_name`; the
  // panel asks before it returns an existing file.
  std::function<ov_core::Result<void, std::string>(QWidget* window, const std::string& directory,
                                                   const std::string& suggested_name, PathAnswered)>
      new_file;
  // A PNG file to write, the same way.
  std::function<ov_core::Result<void, std::string>(QWidget* window, const std::string& suggested_name, PathAnswered)>
      png_file;

  // The save-look questions, modal to the application: the look's name, and
  // whether to replace `existing` (answered with `name`). Each returns what
  // takes its panel down unanswered, or none when it cannot be shown; the
  // answer is none when the user cancelled.
  using TextAnswered = std::function<void(std::optional<std::string>)>;
  using Presentation = std::function<void()>;
  std::function<std::optional<Presentation>(QWidget* window, TextAnswered)> look_name;
  std::function<std::optional<Presentation>(QWidget* window, const std::string& existing, const std::string& name,
                                            TextAnswered)>
      replace_look;

  // The panels of this system's toolkit.
  static DeckPrompts standard();
};

// Attaches the picture's own keys to the main deck's picture area; called on
// every render of the deck, so it must bind once and redraw afterwards.
using PictureKeys =
    std::function<void(QWidget& picture, const std::shared_ptr<model_host::ModelHost>&, ov_ui::deck::EditGroup*)>;

struct DeckOptions {
  DropHandler on_drop;  // without it the bezel takes no files
  PictureKeys picture_keys;
  DeckParts parts;
  DeckServices services;
  DeckPrompts prompts = DeckPrompts::standard();
};

}  // namespace ov_views::shell

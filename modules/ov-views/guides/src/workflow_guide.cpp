/*
 * Lays out a scrolling guide page from a static table of boxes, with keys that act on the host's
 * model. The constructor builds the widgets once, and render() then fills in their texts, colours,
 * key actions and disabled states from the current model and finish. Host and appearance changes
 * ask for another render through render_, so later changes flow through render() and the page is
 * not rebuilt. Keys either dispatch an intent to the host, which is skipped while a modal is up,
 * send a command to the deck window, or save the session. texts() reads the page back by walking
 * the same widget tree.
 */
#include "ov_views/guides/workflow_guide.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_views/guides/deck_dispatch.h"
#include "ov_views/guides/plate.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/menu_state.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "ov_views/shell/setup/appearance.h"

namespace ov_views::shell::guides {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::paint::hsla;

// The lightness flips with the finish so that notes stay readable: 0.66 on the dark faceplate,
// 0.26 on the light one.
QColor note_colour(bool dark) { return dark ? hsla(0.125, 0.029412, 0.66) : hsla(0.083333, 0.038462, 0.26); }
// Titles stand out more than notes on both finishes: lighter on dark (0.8775 against 0.66) and
// darker on light (0.125 against 0.26).
QColor title_colour(bool dark) { return dark ? hsla(0.133333, 0.102041, 0.8775) : hsla(0.083333, 0.04, 0.125); }

// Works on a copy of the label's palette and replaces only WindowText, the role a QLabel draws its
// text with, so the other roles stay as they were.
void paint_text(QLabel& label, const QColor& colour) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
}

// What a box holds, in order.
enum class Item { Step, Note, Looks, Look, ShowModulation, KeepKeys };
// The item decides which other fields build_boxes() reads: Step uses title and text, Note only
// text, Look and Looks only looks, and the two key items none. The defaults let an entry such as
// {Item::ShowModulation} leave out the rest.
struct Entry {
  Item item;
  const char* title = "";
  const char* text = "";
  // Must hold at least one name for Item::Look, because build_boxes() takes front() without a
  // check. An empty list under Item::Looks would merely give an empty row.
  std::vector<const char*> looks = {};
};
// Title and note are printed on the box itself; the entries follow inside it from top to bottom in
// table order.
struct Box {
  const char* title;
  const char* note;
  std::vector<Entry> entries;
};

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Names under looks have to equal the name of a look in the model that is not a user
// look, character for character, since render() matches on them and hides the key when nothing
// matches.
const std::vector<Box>& boxes() {
  static const std::vector<Box> page{
      {"Typography",
       "bright type \u00b7 dark background",
       {
           {Item::Step, "Source",
            "Start with bold lettering or a logo on a dark background. Play movement as well as checking a still "
            "frame."},
           {Item::Step, "Look",
            "Orvelune is the signature filmed CRT look: luminous screen detail and soft color fringes, with depth of "
            "field off. It works best on minimal graphics against black."},
           {Item::Looks, "", "", {"Orvelune", "Mono Promo"}},
           {Item::Step, "Shape",
            "Try Glow and Quality first. At center, each knob leaves the look unchanged. For extra edge trails, open "
            "Fine tune \u2192 Ringing and raise Strength from zero. Frequency controls spacing and Decay controls "
            "trail length. The saved audio routes can drive ringing and output gain when you choose a soundtrack."},
           {Item::Note, "",
            "Hold O to see the original. If the ringing dominates, reduce Strength and Decay. Glass \u2192 Framing "
            "\u2192 Border fills the curved screen with Extend or Fill."},
       }},
      {"Audio & session looks",
       "a playable response",
       {
           {Item::Step, "Source",
            "Choose a movie, still, or live input in the main window. In Modulation, choose Movie, File, or Input for "
            "the sound; Input uses the audio device you select."},
           {Item::Step, "Look", "Start with CRT RGB for a clean display, then shape Glow and Color before adding movement."},
           {Item::Look, "", "", {"CRT RGB"}},
           {Item::Step, "Response",
            "Open Modulation and choose Glow on bass from the header's \u22ef menu. Its Amount sets the motion; Attack, "
            "Hold and Release shape the response. Choose Audio \u00b7 Frequency instead when you need a specific "
            "range."},
           {Item::ShowModulation},
           {Item::Step, "Recall",
            "Use Session Looks \u2192 Add Current Look to keep a complete variation for this session. Select it to "
            "inspect or connect an OSC trigger; Show Now changes output. Session looks include effects and look "
            "modulation. Every Look modulation and audio devices stay with the session."},
           {Item::Note, "", "For live delivery, open Setup (Ctrl+,) \u2192 Video out and enable the connection you want."},
       }},
      {"Camcorder footage",
       "camera \u2192 tape \u2192 CRT",
       {
           {Item::Step, "Source",
            "Use clean modern footage to build the whole recording path. Faces, motion and highlights make useful "
            "checks."},
           {Item::Step, "Look",
            "VHS-C on CRT starts with an analog CCD camera and intact VHS-C tape. Hi8 Camcorder gives a higher-detail "
            "alternative."},
           {Item::Looks, "", "", {"VHS-C on CRT", "Hi8 Camcorder", "VHS Tape"}},
           {Item::Step, "Shape",
            "Start with Quality, Tape and Color. Add Wear only if the recording should be damaged; keep Tape \u2192 "
            "Generations at 1 pass for a healthy original."},
           {Item::Note, "",
            "To tune camera behavior, use the full rack\u2019s Footage \u2192 Camera behavior controls. Source Gain "
            "raises brightness and shadow noise; AE Memory shapes metering response. The Pickup Tube on CRT look "
            "leaves a different kind of trail behind source highlights."},
           {Item::Note, "",
            "Already have real tape footage? Start with CRT Composite or CRT S-Video, keep Shot On at Original and "
            "Tape off, then add only what the transfer needs. These profiles are approximations and aren't "
            "calibrated to specific cameras."},
       }},
      {"Keep & deliver",
       "finish the workflow",
       {
           {Item::Note, "",
            "Save Session (Ctrl+S) keeps media references, settings, audio placement, session looks and recorded "
            "performance. Keep the source and audio files available; they are not embedded. Save to Library "
            "(Ctrl+Shift+S) keeps a reusable look in Library \u2192 My Looks instead. Session Looks keeps variations "
            "for the current show."},
           {Item::KeepKeys},
           {Item::Note, "",
            "Render saves the processed movie or image. Reopen a session to continue working; select live inputs "
            "and outputs yourself when performing again."},
       }},
  };
  return page;
}

// Adds the row to the column before returning it, and the column then owns it. Callers pass a
// column that is already installed on a widget, so what they add to the row gets that widget as
// its parent.
QHBoxLayout* row_of(QVBoxLayout& column, int gap) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(gap);
  column.addLayout(row);
  return row;
}

}  // namespace

GuideNote::GuideNote(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
  setFont(DeckFont{12, 400, 100, false}.font());
}

// Only the colour depends on the finish; the text and font are fixed in the constructor.
void GuideNote::set_dark(bool dark) { paint_text(*this, note_colour(dark)); }

// The heading is created without text, and title_ keeps the upper-case form until set_dark() hands
// it over, so a step shows no heading before its first set_dark(). Adding both widgets to the
// layout makes this step their parent, which texts() relies on to recognise a heading.
GuideStep::GuideStep(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent), title_(title.toUpper()), heading_(new ov_ui::deck::DeckText), note_(new GuideNote(text)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(heading_, 0, Qt::AlignLeft);
  column->addWidget(note_);
}

// Sets the heading's text together with its colour, since the DeckText takes its properties as one
// value.
void GuideStep::set_dark(bool dark) {
  heading_->set({title_, DeckFont{9, 650, 115, false}, title_colour(dark), 1, 1, std::nullopt});
  note_->set_dark(dark);
}

// The order matters: child widgets exist from the initialiser list on, the page needs its layout
// before build_boxes(), and render() comes last because it fills keys that were created blank and
// hands the scroll area to the binding.
WorkflowGuideWindow::WorkflowGuideWindow(std::shared_ptr<model_host::ModelHost> host,
                                         std::weak_ptr<secondary_menus::DeckWindows> windows, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      windows_(std::move(windows)),
      render_([this] { render(); }),
      face_(new QWidget),
      header_(new ov_ui::deck::surfaces::SectionHeader({QString("three starting points"), "Workflow guide"})),
      path_(new ov_ui::deck::DeckText),
      current_look_(new QLabel),
      choose_(new ov_ui::deck::keys::Key),
      modulation_(new ov_ui::deck::keys::Key),
      save_(new ov_ui::deck::keys::Key),
      export_(new ov_ui::deck::keys::Key) {
  // Other host events are ignored here; these two are the ones this subscription answers with a
  // render.
  subscriptions_.push_back(host_->subscribe([this](const model_host::ModelEvent& event) {
    if (std::holds_alternative<model_host::event::FinishChanged>(event) ||
        std::holds_alternative<model_host::event::Changed>(event))
      render_.request();
  }));
  subscriptions_.push_back(setup::appearance::AppearanceSettings::observe([this] { render_.request(); }));
  // The binding receives a way to ask for a render and a way to listen to the host. It must exist
  // before render() does anything, as that returns early without it.
  binding_ = std::make_unique<secondary_menus::SecondaryMenuBinding>(
      this, "Workflow guide", [this] { render_.request(); },
      [this](std::function<void()> changed) {
        // Passes on each host event without its content: the binding learns that something
        // happened, not what.
        return host_->subscribe([changed = std::move(changed)](const model_host::ModelEvent&) { changed(); });
      },
      windows_);

  // The page scrolls as a whole over the faceplate.
  ov_ui::a11y::A11yNode page;
  // Gives assistive technology one named group for the whole page.
  page.role = ov_ui::a11y::Role::Group;
  page.label = "Workflow guide";
  page.apply(*face_, "workflow-guide");
  // A provisional light plate; the render() at the end of the constructor paints it again for the
  // finish in force.
  plate::faceplate(*face_, false);
  auto* column = new QVBoxLayout(face_);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(24);

  auto* header = new QWidget;
  auto* header_column = new QVBoxLayout(header);
  header_column->setContentsMargins(0, 0, 0, 0);
  header_column->setSpacing(10);
  header_column->addWidget(header_);
  header_column->addWidget(path_, 0, Qt::AlignLeft);
  header_column->addWidget(
      new GuideNote("Choose your own footage, apply a starting look, then use the six Shape knobs. Each starting-look "
                    "button replaces the current look settings; Undo returns to your previous settings."));
  auto* choose_row = row_of(*header_column, 8);
  choose_row->addWidget(choose_);
  choose_row->addStretch(1);
  current_look_->setFont(DeckFont{11, 400, 100, false}.font());
  current_look_->setWordWrap(true);
  header_column->addWidget(current_look_);
  column->addWidget(header);
  // Needs the layout installed on face_ above, because the boxes are appended to it, below the
  // header.
  build_boxes(*face_);
  // Takes up spare height, so the boxes stay together at the top when the window is taller than
  // the page.
  column->addStretch(1);

  scroll_ = new QScrollArea;
  auto* scroll = scroll_;
  scroll->setFrameShape(QFrame::NoFrame);
  // The page follows the viewport's width, so the notes rewrap when the window is resized. With
  // the horizontal bar switched off there is no bar for reaching anything wider.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setStyleSheet("QScrollArea { background: transparent; }");
  // The scroll area takes ownership of face_ here.
  scroll->setWidget(face_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Only the binding's root goes into the window's layout; the scroll area is given to the binding
  // by bind() at the end of render().
  outer->addWidget(binding_->root());
  render();
}

WorkflowGuideWindow::~WorkflowGuideWindow() = default;

// Runs once, from the constructor. The modulation, save and export keys are single widgets, so
// their items may occur only once in the table: a second ShowModulation would move modulation_ to
// the later row and leave the first one empty.
void WorkflowGuideWindow::build_boxes(QWidget& face) {
  // The cast is unchecked, so the face must already carry a QVBoxLayout.
  auto& column = *static_cast<QVBoxLayout*>(face.layout());
  for (const Box& box : boxes()) {
    auto* content = new QWidget;
    auto* items = new QVBoxLayout(content);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(10);
    for (const Entry& entry : box.entries) {
      switch (entry.item) {
        case Item::Step: items->addWidget(new GuideStep(entry.title, entry.text)); break;
        case Item::Note: items->addWidget(new GuideNote(entry.text)); break;
        case Item::Look: items->addWidget(starting_look(entry.looks.front()), 0, Qt::AlignLeft); break;
        case Item::Looks: {
          // Few enough to fit the window's width on one line.
          auto* row = row_of(*items, 8);
          for (const char* name : entry.looks) row->addWidget(starting_look(name));
          // The stretch absorbs the leftover width and keeps the keys together on the left.
          row->addStretch(1);
          break;
        }
        case Item::ShowModulation: {
          auto* row = row_of(*items, 8);
          row->addWidget(modulation_);
          row->addStretch(1);
          break;
        }
        case Item::KeepKeys: {
          auto* row = row_of(*items, 10);
          row->addWidget(save_);
          row->addWidget(export_);
          row->addStretch(1);
          break;
        }
      }
    }
    auto* printed = plate::printed_box(box.title, QString(box.note), content);
    // The texts are kept beside the widget because render() sets them again on each pass and
    // texts() reads them from here.
    boxes_.push_back({printed, {box.title, box.note}});
    column.addWidget(printed);
  }
}

// Returns a holder around a still blank key. The holder carries the tooltip and is what render()
// shows or hides, while the key gets its label and action there.
QWidget* WorkflowGuideWindow::starting_look(const QString& name) {
  auto* holder = new QWidget;
  holder->setObjectName("workflow/apply/" + name);
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* key = new ov_ui::deck::keys::Key;
  layout->addWidget(key);
  ov_ui::deck::set_tooltip(*holder, "Replace the current look settings with " + name +
                                        ". Undo restores the previous settings.");
  // Filed by name because the look's id is only found in render(). A name used twice in the table
  // would leave the first key without an entry, and so blank.
  looks_[name] = {holder, key};
  return holder;
}

// The modal check happens when the key is pressed, not when it is drawn, so a press while a dialog
// is up does nothing.
void WorkflowGuideWindow::apply(const std::string& look_id) {
  ov_ui::update([&] {
    if (!host_->modal_up()) host_->dispatch_system(ov_model::intent::General{ov_model::intent::general::ApplyLookById{look_id}});
  });
}

// Holds back under a modal in the same way as apply().
void WorkflowGuideWindow::show_modulation() {
  ov_ui::update([&] {
    if (!host_->modal_up())
      host_->dispatch_system(ov_model::intent::General{ov_model::intent::general::ShowModulation{}});
  });
}

// May run any number of times: it sets the state of existing widgets and adds none to the page
// itself.
void WorkflowGuideWindow::render() {
  // The host and appearance subscriptions are made before binding_ is assigned, so a render
  // without it has to do nothing.
  if (!binding_) return;
  const bool dark = setup::appearance::AppearanceSettings::current(*host_).dark();
  ov_ui::deck::Theme::set_finish(dark ? ov_ui::deck::Finish::Black : ov_ui::deck::Finish::Silver);
  plate::faceplate(*face_, dark);
  const ov_model::model::Model& model = host_->model();

  header_->set({QString("three starting points"), "Workflow guide"});
  path_->set({"Source \u2192 Look \u2192 Shape \u2192 Save or deliver", DeckFont{14, 400, 100, false}, title_colour(dark),
              0, 1, std::nullopt});
  // The search is recursive and so reaches steps and notes inside the boxes as well as the note in
  // the header. A step's own note is visited twice, which only sets the same colour again.
  for (QWidget* child : face_->findChildren<QWidget*>()) {
    if (auto* step = dynamic_cast<GuideStep*>(child)) step->set_dark(dark);
    else if (auto* note = dynamic_cast<GuideNote*>(child)) note->set_dark(dark);
  }
  for (const auto& [box, texts] : boxes_) box->set({texts.first, texts.second});

  // A running export disables both the footage key and the export key.
  const bool exporting = model.services.export_running;
  auto choose = plate::key("workflow/choose-footage", "Choose footage\u2026",
                           [this] { dispatch_to_deck(menus::OpenMedia(), windows_); }, *host_);
  choose.compact = false;
  choose.disabled = exporting;
  choose_->set(std::move(choose));

  // An index past the end, as with an empty look list, leaves the name blank instead of reading
  // outside the list.
  const QString current = model.look_index < model.looks.size() ? QString::fromStdString(model.current_look().name)
                                                                 : QString();
  current_look_->setText("Current look: " + current);
  paint_text(*current_look_, note_colour(dark));

  for (auto& [name, shown] : looks_) {
    // User looks are passed over, so a saved look that shares the name "CRT RGB" can't take over
    // that key.
    const auto found = std::find_if(model.looks.begin(), model.looks.end(), [&](const ov_model::looks::Look& look) {
      return !look.is_user && QString::fromStdString(look.name) == name;
    });
    // A look missing from the model hides its whole holder, and the key keeps whatever it had. It
    // comes back when a later render finds the look again.
    shown.first->setVisible(found != model.looks.end());
    if (found == model.looks.end()) continue;
    // The id is captured by value, since found points into the model's list and may not outlive
    // this render.
    shown.second->set(plate::key("workflow/apply-look/" + name.toStdString(), "Apply " + name,
                                 [this, id = found->id] { apply(id); }, *host_));
  }

  modulation_->set(plate::key("workflow/show-modulation", "Show modulation", [this] { show_modulation(); }, *host_));
  save_->set(plate::key("workflow/save-session", "Save session\u2026",
                        [this] { session_ui::save_session(host_); }, *host_));
  auto deliver = plate::key("workflow/export", QString::fromStdString(menus::export_label(model)) + "\u2026",
                            [this] { dispatch_to_deck(menus::RequestExport(), windows_); }, *host_);
  // Exporting needs media to be loaded and no other export under way.
  deliver.disabled = model.media.kind == ov_host::MediaKind::None || exporting;
  export_->set(std::move(deliver));
  // Comes last, so the binding receives the page with its contents up to date.
  binding_->bind(scroll_);
}

// Lists what the page shows, one string per note, heading, key or box. Headings appear in upper
// case, for example "SOURCE", and a box joins its two texts, as in "Keep & deliver · finish the
// workflow".
std::vector<QString> WorkflowGuideWindow::texts() const {
  std::vector<QString> shown;
  // A key is read by its accessible name; without an accessibility interface the result is an
  // empty string.
  const auto name = [](QWidget* widget) {
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(widget);
    return a11y ? a11y->text(QAccessible::Name) : QString();
  };
  // Depth first in the order the page was built; a key or the section
  // header counts as one text, not as the texts it draws with.
  for (QWidget* child : face_->findChildren<QWidget*>()) {
    // isHidden() reports only a widget's own hidden flag. The key of an unavailable look is not
    // flagged itself, so the loop below climbs the parents to find its hidden holder, and stops at
    // face_.
    bool inside = child->isHidden();
    for (QWidget* up = child->parentWidget(); up && up != face_ && !inside; up = up->parentWidget())
      inside = up->isHidden() || dynamic_cast<ov_ui::deck::keys::Key*>(up) || up == header_;
    if (inside || child == header_) continue;
    // DeckText is also used inside other widgets, so one counts only when it is path_ or sits
    // directly in a GuideStep. A widget that fits no branch is compared with the printed boxes and
    // otherwise adds nothing.
    if (auto* note = dynamic_cast<GuideNote*>(child)) shown.push_back(note->text());
    else if (auto* text = dynamic_cast<ov_ui::deck::DeckText*>(child);
             text && (text == path_ || dynamic_cast<GuideStep*>(text->parentWidget())))
      shown.push_back(text->props().text);
    else if (dynamic_cast<ov_ui::deck::keys::Key*>(child)) shown.push_back(name(child));
    else if (child == current_look_) shown.push_back(current_look_->text());
    else
      for (const auto& [box, texts] : boxes_)
        if (box == child) shown.push_back(texts.first + " \u00b7 " + texts.second);
  }
  return shown;
}

}  // namespace ov_views::shell::guides

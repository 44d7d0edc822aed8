/*
 * Draws the MIDI setup page from the controller's state: connected inputs, the program change
 * switch, the mapping list and the keys for learning and clearing. Observed changes and clicks
 * request a render through render_, and render() then goes through the column from top to bottom.
 * Results of edits to settings and mappings pass through edited(), which keeps the failure text
 * that render() shows at the foot. Each begin() on a stack is paired with an end(), and the
 * children named between them make up its content. Without a controller the page is one line of
 * text.
 */
#include "ov_views/shell/setup/midi_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include "ov_midi/input.h"
#include "ov_midi/label.h"
#include "ov_midi/uuid.h"
#include "ov_midi_bridge/midi_controller.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/rack/rack_choice.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/midi_ui/panel.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/stack.h"

namespace ov_views::shell::setup::midi_page {
namespace {

namespace panel = midi_ui::panel;
namespace binding = ov_midi::binding;
using kit::Stack;
using kit::Tone;
using ov_midi::encoding::Encoding;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

// Encoding choices in the order shown. The enumerator's number travels as the option's value and
// is cast back in on_change, which accepts 0 to 2, so a fourth encoding needs that limit raised
// too.
constexpr std::pair<Encoding, const char*> kEncodings[] = {
    {Encoding::Absolute, "Absolute"},
    {Encoding::RelativeSigned, "Relative (\u00b1)"},
    {Encoding::RelativeOffset, "Relative (64)"},
};

QString q(const std::string& text) { return QString::fromStdString(text); }

QColor midi_red() { return QColor::fromHslF(0.0079f, 1.0f, 0.58f); }
QColor lamp_green() { return QColor::fromHslF(1.0f / 3, 0.857f, 0.65f); }
// The mappings sit on a display; their labels are light on it in both
// finishes.
QColor glass_ink() { return QColor::fromHslF(210.0f / 360, 0.11f, 0.86f); }

// The binding's identifier as element ids write it.
std::string id_text(const binding::Uuid& id) { return q(binding::uppercase_uuid(id)).toLower().toStdString(); }

// A smoked-glass surface holding a column the caller renders.
class MappingsGlass final : public ov_ui::deck::surfaces::SmokedGlass {
 public:
  explicit MappingsGlass(QWidget* parent = nullptr) : SmokedGlass({3, false}, parent), rows_(new Stack) {
    auto* layout = new QVBoxLayout(this);
    // The lip is added to the padding on all four sides, so the rows keep 10 and 6 pixels clear
    // inside it.
    const int lip = kLipMargin;
    layout->setContentsMargins(10 + lip, 6 + lip, 10 + lip, 6 + lip);
    layout->addWidget(rows_);
    rows_->set({false, 4, {}, {}});
  }
  Stack& rows() { return *rows_; }

 private:
  Stack* rows_;
};

}  // namespace

MidiPage::MidiPage(ModelHost& host, std::function<void()> show_deck, QWidget* parent)
    : PageView(parent),
      host_(host),
      show_deck_(std::move(show_deck)),
      column_(new Stack({false, 18, {}, {}})),
      render_([this] { render(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(column_);
  layout->addStretch(1);
  // The service may be absent; controller_ then stays empty and render() stops at its unavailable
  // line.
  if (const Services* services = services_global().try_get()) controller_ = services->midi;
  // The observer does no drawing itself; it asks render_ for a redraw, as the click handlers do.
  if (controller_) observation_ = controller_->observe([this] { render_.request(); });
}

MidiPage::~MidiPage() = default;

// Takes the outcome of a controller edit. Success clears an earlier error and failure replaces it,
// so the page shows the latest outcome; the redraw follows in both cases.
void MidiPage::edited(const ov_core::Result<void, ov_prefs::PrefError>& result) {
  if (result)
    error_.reset();
  else
    error_ = result.error().text();
  render_.request();
}

void MidiPage::render() {
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "MIDI";
  node.apply(*this, "setup/midi");

  column_->begin();
  if (!controller_) {
    column_->child<kit::Paragraph>("midi/unavailable").set(panel::note("MIDI service unavailable.", dark));
    // The early return still has to close the begin() above.
    column_->end();
    return;
  }
  column_->child<kit::PageHeader>(kit::page_header_id("MIDI"))
      .set(panel::heading("MIDI",
                          "Map knobs, faders and pads on any MIDI controller. Learn in the main window: press MIDI, "
                          "click a control, move one on the controller.",
                          dark));
  controllers(*column_, dark);
  mappings(*column_, dark);
  const auto& status = controller_->state().status;
  // MIDI that cannot start says so once, in place of the inputs.
  const bool said = !error_ && status && midi_closed();
  // An edit error takes precedence over the controller's status. With no error, the status is
  // shown unless midi_closed() holds, since controllers() has then already printed it in its box.
  // A status that arrives while inputs are listed therefore still appears here.
  if (const auto& shown = error_ ? error_ : said ? std::nullopt : status) {
    auto props = panel::note(q(*shown), dark);
    props.color = midi_red();
    column_->child<kit::Paragraph>("midi/error").set(props);
  }
  column_->end();
}

// True when a status is set, it reads as a failure to start, and no inputs are listed.
// Dereferences controller_, so call it after render() has checked that.
bool MidiPage::midi_closed() const {
  const auto& status = controller_->state().status;
  return status && ov_midi::input::cannot_start(*status) && controller_->sources().empty();
}

void MidiPage::controllers(Stack& column, bool dark) {
  auto& box = column.child<kit::SettingsBox>("midi/controllers");
  box.set(panel::section("CONTROLLERS", ""));
  Stack& content = box.content();
  content.begin();
  const auto sources = controller_->sources();
  if (sources.empty() && midi_closed()) {
    // midi_closed() has established that the status holds a value, so it can be dereferenced here.
    auto props = panel::note(q(*controller_->state().status + "."), dark);
    props.color = midi_red();
    content.child<kit::Paragraph>("midi/cannot-start").set(props);
  } else if (sources.empty()) {
    content.child<kit::Paragraph>("midi/no-inputs")
        .set(panel::note("No MIDI inputs. Plug in a controller; it's picked up straight away.", dark));
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Rows are identified by position, so two inputs with the same name still get separate rows.
    const std::string id = "midi/input/" + std::to_string(i);
    auto& row = content.child<Stack>(id);
    row.set({true, 8, {}, Qt::AlignVCenter});
    row.begin();
    row.child<ov_ui::deck::lights::Led>(id + "/lamp").set({lamp_green(), 1, 7, true});
    row.child<DeckText>(id + "/name")
        .set({q(sources[i].name), DeckFont{11, 500, 100, false}, kit::tone(Tone::Title, dark), 0, 0.8f,
              std::nullopt});
    row.spacer(id + "/room");
    row.end();
  }

  // Taken as drawn: the handler below sends the opposite of this value, so a click does what the
  // visible switch promised even if the state has changed since.
  const bool program_change = controller_->state().controller.program_change;
  // What the switch does stands beside it, under the long caption.
  content.child<panel::Rocker>("midi/program-change/rocker")
      .set("midi/program-change", "Program change selects looks", program_change, host_,
           panel::action(this,
                         [program_change](MidiPage& page) {
                           if (page.controller_) page.edited(page.controller_->set_program_change(!program_change));
                         }),
           dark, panel::note("Program 1 is the first look in the library, 2 the second\u2026", dark));
  content.end();
}

void MidiPage::mappings(Stack& column, bool dark) {
  // A local copy, so that the count, the rows and the keys below describe the same set. Handlers
  // run after it is gone and therefore capture the id by value.
  const auto bindings = controller_->state().controller.bindings;
  auto& box = column.child<kit::SettingsBox>("midi/mappings");
  box.set(panel::section("MAPPINGS", QString::number(bindings.size())));
  Stack& content = box.content();
  content.begin();

  // Unreadable mappings are not the same as none.
  if (const auto& problem = controller_->state().bindings_problem) {
    auto props = panel::note(q("The saved mappings couldn't be read: " + *problem + "."), dark);
    props.color = midi_red();
    content.child<kit::Paragraph>("midi/unreadable").set(props);
  }
  if (bindings.empty()) {
    if (!controller_->state().bindings_problem)
      content.child<kit::Paragraph>("midi/nothing-mapped").set(panel::note("Nothing mapped yet.", dark));
  } else {
    auto& glass = content.child<MappingsGlass>("midi/mapping-list");
    Stack& rows = glass.rows();
    rows.begin();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      const binding::Binding& mapped = bindings[i];
      // The uuid names the controls that act on a mapping, while the row itself is named by
      // position.
      const std::string uuid = id_text(mapped.id);
      const QString label = q(ov_midi::model::label(host_.core(), mapped.target));
      auto& row = rows.child<Stack>("midi/mapping/" + std::to_string(i));
      row.set({true, 10, {}, Qt::AlignVCenter});
      row.begin();
      auto& control = row.child<ov_ui::deck::lights::VfdText>("midi/mapping/control", ov_ui::deck::lights::VfdText::Props{});
      control.set({q(mapped.control.name()), 11, 0.7f, 600, true, false});
      control.setFixedWidth(86);
      auto& target = row.child<DeckText>("midi/mapping/target");
      target.set({label, DeckFont{11, 500, 100, false}, glass_ink(), 0, 0.7f, std::nullopt});
      target.setFixedWidth(200);
      // A note's row carries a plain word in place of the encoding choice: hold when the target is
      // GlitchHold, hit otherwise. Other kinds of control get the choice.
      if (mapped.control.kind == binding::Kind::Note) {
        const bool hold = mapped.target.get_if<binding::target::GlitchHold>() != nullptr;
        auto props = panel::note(hold ? "hold" : "hit", dark);
        props.color = glass_ink();
        row.child<kit::Paragraph>("midi/mapping/reading").set(props);
      } else {
        ov_ui::rack::RackChoice::Props choice;
        for (const auto& [encoding, shown] : kEncodings) choice.options.push_back({shown, "", "", std::uint32_t(encoding)});
        choice.id = "midi/encoding/" + uuid;
        choice.label = "MIDI encoding";
        choice.selected = std::uint32_t(mapped.encoding);
        choice.width = 130;
        // Holds a QPointer, which turns null when the page is destroyed, so a late call returns at
        // once. Numbers above 2 match no encoding in the table and are dropped. The mapping is
        // named by id because its position may have changed by then.
        choice.on_change = [page = QPointer<MidiPage>(this), id = mapped.id](std::uint32_t index) {
          if (!page || index > 2) return;
          ov_ui::update([&] {
            if (page->controller_) page->edited(page->controller_->set_encoding(id, Encoding(index)));
          });
        };
        // child() reads the id before set() moves the props away: the object expression is
        // evaluated before its arguments.
        row.child<ov_ui::rack::RackChoice>(choice.id).set(std::move(choice));
      }
      row.spacer("midi/mapping/room");
      const QString help_text = "Remove this mapping";
      auto& help = row.child<panel::Help>(panel::help_id(help_text));
      help.set(help_text);
      // The key sits in the help widget's own content, which needs its own begin() and end()
      // inside the row's.
      help.content().begin();
      ov_ui::deck::keys::IconKey::Props remove;
      remove.id = "midi/remove/" + uuid;
      remove.label = "Remove mapping for " + label;
      remove.glyph = ov_ui::deck::glyph::GlyphKind::Trash;
      remove.on_click = panel::action(this, [id = mapped.id](MidiPage& page) {
        if (page.controller_) page.edited(page.controller_->remove(id));
      });
      help.content().child<ov_ui::deck::keys::IconKey>(remove.id).set(std::move(remove));
      help.content().end();
      row.end();
    }
    rows.end();
  }

  auto& keys = content.child<Stack>("midi/keys");
  keys.set({true, 8, {}, Qt::AlignVCenter});
  keys.begin();
  kit::Key learn;
  learn.id = "midi/learn";
  learn.label = "Learn";
  learn.has_lamp = true;
  learn.lit = controller_->state().controller.learning;
  // Learning is read again at click time, so the key flips the current state and not the one
  // drawn. The deck is then brought up if a callback was given, since that is where a control gets
  // picked.
  learn.on_click = panel::action(this, [](MidiPage& page) {
    if (!page.controller_) return;
    page.controller_->set_learning(!page.controller_->state().controller.learning);
    if (page.show_deck_) page.show_deck_();
  });
  keys.child<ov_ui::deck::keys::Key>(learn.id).set(std::move(learn));
  const auto count = QString::number(bindings.size());
  // Clearing takes two clicks. With 5 mappings the first key reads Clear all; pressing it sets
  // confirm_clear_, and the next render offers Keep and Remove 5 instead. With no mappings neither
  // stage appears.
  if (!bindings.empty() && !confirm_clear_) {
    kit::Key clear;
    clear.id = "midi/clear-all";
    clear.label = "Clear all";
    clear.on_click = panel::action(this, [](MidiPage& page) {
      page.confirm_clear_ = true;
      page.render_.request();
    });
    keys.child<ov_ui::deck::keys::Key>(clear.id).set(std::move(clear));
  }
  if (!bindings.empty() && confirm_clear_) {
    keys.child<kit::Paragraph>("midi/clear-all/note")
        .set(panel::note("Remove all " + count + " mappings? This can't be undone.", dark));
    kit::Key keep;
    keep.id = "midi/clear-all/cancel";
    keep.label = "Keep";
    keep.on_click = panel::action(this, [](MidiPage& page) {
      page.confirm_clear_ = false;
      page.render_.request();
    });
    keys.child<ov_ui::deck::keys::Key>(keep.id).set(std::move(keep));
    kit::Key confirm;
    confirm.id = "midi/clear-all/confirm";
    confirm.label = "Remove " + count;
    confirm.accent = true;
    // The confirming stage ends whether or not the removal succeeds, so a failure brings back
    // Clear all, with the error at the foot of the page.
    confirm.on_click = panel::action(this, [](MidiPage& page) {
      page.confirm_clear_ = false;
      if (page.controller_) page.edited(page.controller_->remove_all());
      page.render_.request();
    });
    keys.child<ov_ui::deck::keys::Key>(confirm.id).set(std::move(confirm));
  }
  keys.spacer("midi/keys/room");
  keys.end();

  content.child<kit::Paragraph>("midi/knobs-note")
      .set(panel::note("Knobs pick up the value on screen before they move it, so nothing jumps. Endless encoders are "
                       "detected; change how one is read here if needed.",
                       dark));
  content.end();
}

}  // namespace ov_views::shell::setup::midi_page

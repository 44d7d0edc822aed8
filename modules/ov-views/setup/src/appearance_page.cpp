/*
 * Draws the appearance settings page and stores what the user changes on it. render() reads its
 * state afresh from the preferences, the appearance settings and the tray, then hands each control
 * its values together with a closure that writes back through the host. Redraws go through
 * render_, which the two subscriptions made in the constructor request while the page is visible.
 * The surround colour comes from one colour dialog shared by the whole process, which the page
 * polls for as long as the dialog is on screen.
 */
#include <QColorDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "appearance_parts.h"
#include "ov_model/model/intent.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/pages.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/stack.h"
#include "ov_views/shell/tray.h"

namespace ov_views::shell::setup::pages {
namespace {

using appearance::AppearanceSettings;
using appearance::FinishMode;
using kit::Stack;
using kit::Tone;
using ov_prefs::Key;
using ov_prefs::PrefValue;

// A drag across the panel stores at most about 20 colours a second (1000 / 50); colours passed
// between two reads are not stored.
constexpr auto kColorPanelPoll = std::chrono::milliseconds(50);

// While this holds, set_bool, toggle_feedback and set_viewer_background_rgb do nothing. The two
// setters still return success, so no error is reported for a dropped write.
bool blocked(ModelHost& host) { return host.shut_down() || host.modal_up(); }

void report(const char* topic, const ov_prefs::PrefError& error) {
  std::fprintf(stderr, "orvelune: %s: %s\n", topic, error.text().c_str());
}

// A Bool preference as shown: on only when stored as true, or, with
// `absent_on`, also when nothing readable is stored.
bool shown_on(ModelHost& host, Key key, bool absent_on) {
  const auto stored = host.prefs()->get(key);
  // A failed read and a missing value count alike. A value of another type falls through to the
  // same default below: an integer 1 under a key read with `absent_on` false is shown as off.
  if (!stored || !*stored) return absent_on;
  const bool* value = (*stored)->get_if<bool>();
  return value ? *value : absent_on;
}

// The reverse of pack_rgb for values up to 0xffffff: 0x336699 gives 51, 102, 153. The masks drop
// any higher bits.
QColor rgb_color(std::int64_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// The QPointer turns null if the dialog is destroyed, so the next open_color_panel() builds a new
// one instead of using a dead pointer.
QPointer<QColorDialog>& shared_panel() {
  static QPointer<QColorDialog> panel;
  return panel;
}

}  // namespace

// Packs components in 0 to 1 as 0xRRGGBB. 0.5 scales to 127.5 and rounds to 128, so (1, 0.5, 0)
// gives 0xff8000. Values outside the range are clamped, so a channel cannot spill into its
// neighbour.
std::int64_t pack_rgb(double red, double green, double blue) {
  const auto channel = [](double component) {
    const double scaled = std::round(component * 255);  // halves away from zero
    return std::int64_t(std::clamp(scaled, 0.0, 255.0));
  };
  return channel(red) * 65536 + channel(green) * 256 + channel(blue);
}

ov_core::Result<void, ov_prefs::PrefError> set_bool(ModelHost& host, Key key, bool value) {
  if (blocked(host)) return {};
  return host.store_preference(key, PrefValue::of_bool(value));
}

void toggle_feedback(ModelHost& host, bool on) {
  if (blocked(host)) return;
  host.play_control_feedback(on ? 1 : 0);
}

// Builds the fixed frame; the contents come from render(). The stretch below the column keeps it
// at the top when the page is taller than its settings.
AppearancePage::AppearancePage(ModelHost& host, QWidget* parent)
    : PageView(parent), host_(host), column_(new Stack({false, 18, {}, {}})), render_([this] { render(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(column_);
  layout->addStretch(1);
  // Both callbacks hold a bare `this`, so the subscriptions are kept as members and must not
  // outlive the page.
  subscriptions_.push_back(host_.subscribe([this](const model_host::ModelEvent& event) {
    // Events are told apart by index, so a change in the order of ModelEvent's alternatives
    // changes which of them redraw the page.
    const auto tag = event.index();
    if (isVisible() && (tag == 0 || tag == 1 || tag == 3)) render_.request();
  }));
  // Brings the redraw after a finish card is pressed and after the desktop changes its style,
  // since both end in a change of the stored settings.
  subscriptions_.push_back(AppearanceSettings::observe([this] {
    if (isVisible()) render_.request();
  }));
}

AppearancePage::~AppearancePage() = default;

// The colour as 0xRRGGBB. A missing, unreadable or non-integer value gives 0, black, and bits
// above the lowest 24 are cut off: 0x1ff0000 reads as 0xff0000.
std::int64_t AppearancePage::viewer_background_rgb(ModelHost& host) {
  const auto stored = host.prefs()->get(Key::viewerBackgroundRGB);
  if (!stored || !*stored) return 0;
  const auto* value = (*stored)->get_if<std::int64_t>();
  return value ? (*value & 0xffffff) : 0;
}

ov_core::Result<void, ov_prefs::PrefError> AppearancePage::set_viewer_background_rgb(ModelHost& host,
                                                                                    std::int64_t rgb) {
  // The panel's poll calls this on each tick, mostly with an unchanged colour, so an equal value
  // must not be written again. The comparison takes the stored value as it stands, without the
  // mask used for reading; with nothing stored, even 0 is written.
  if (const auto stored = host.prefs()->get(Key::viewerBackgroundRGB); stored && *stored) {
    const auto* value = (*stored)->get_if<std::int64_t>();
    if (value && *value == rgb) return {};
  }
  if (blocked(host)) return {};
  return host.store_preference(Key::viewerBackgroundRGB, PrefValue::of_integer(rgb));
}

// Null until the panel is first opened.
QColorDialog* AppearancePage::color_panel() { return shared_panel().data(); }

void AppearancePage::open_color_panel() {
  auto& panel = shared_panel();
  if (!panel) {
    // The application's one panel, live: no buttons, no alpha, never closed
    // by the application.
    panel = new QColorDialog;
    panel->setObjectName("color-panel");
    panel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    panel->setModal(false);
  }
  // Must come before the watch starts: the poll stores whatever the panel shows, so a panel still
  // holding an earlier colour would overwrite the stored one.
  panel->setCurrentColor(rgb_color(viewer_background_rgb(host_)));
  panel->show();
  panel->raise();
  watch_color_panel();
}

// Polls the panel and stores its colour. Opening the panel again replaces the task, so one page
// does not run two polls. The page is held weakly, both here and in the deferred reset, because
// either may run when it is gone.
void AppearancePage::watch_color_panel() {
  color_panel_task_ = ov_ui::every(kColorPanelPoll, [page = QPointer<AppearancePage>(this)] {
    if (!page) return;
    QColorDialog* panel = shared_panel().data();
    // A hidden panel ends the watch just as a destroyed one does; the next open_color_panel()
    // starts it again.
    if (!panel || !panel->isVisible()) {
      // Ends after this run: the task is not dropped from inside itself.
      ov_ui::defer([page] {
        if (page) page->color_panel_task_.reset();
      });
      return;
    }
    const QColor color = panel->currentColor().toRgb();
    // An 8-bit channel survives the trip through the panel: 51 becomes 0.2, and 0.2 * 255 rounds
    // back to 51. An untouched panel therefore yields the stored colour and causes no write.
    const auto rgb = pack_rgb(color.redF(), color.greenF(), color.blueF());
    if (auto stored = set_viewer_background_rgb(page->host_, rgb); !stored) report("viewerBackgroundRGB", stored.error());
  });
}

// The selected card follows the stored choice, not the finish on screen. With System chosen on a
// dark desktop, the System card is selected and the Black card is not.
void AppearancePage::finish_cards(Stack& box, const AppearanceSettings& settings, bool dark) {
  auto& cards = box.child<Stack>("setup/appearance/finish/cards");
  cards.set({true, 12, {}, Qt::AlignTop});
  cards.begin();
  const std::pair<FinishMode, const char*> modes[] = {
      {FinishMode::System, "System"}, {FinishMode::Silver, "Silver"}, {FinishMode::Black, "Black"}};
  for (const auto& [mode, label] : modes) {
    // The id is built from the text kept in the preferences, as in setup/appearance/finish/black,
    // so changing that text also renames the card.
    auto& card = cards.child<FinishCard>("setup/appearance/finish/" + std::string(appearance::stored_text(mode)));
    card.set({label, mode == FinishMode::System, mode == FinishMode::Black, mode == settings.finish,
              settings.system_dark, dark, kit::on_press(this, [mode = mode](AppearancePage& page) {
                // `!set` tests for an error, not the bool inside: a success holding false means
                // that the host changed nothing, and passes silently.
                if (auto set = AppearanceSettings::set_mode(page.host_, mode); !set) report("finish", set.error());
              })});
  }
  cards.spacer("setup/appearance/finish/room");
  cards.end();
}

// Rebuilds the page from the top down. Each stack's children are placed between its begin() and
// end(), and inner stacks are closed before the ones that hold them.
void AppearancePage::render() {
  const AppearanceSettings settings = AppearanceSettings::current(host_);
  const bool dark = settings.dark();
  // Until settings are installed, current() makes them from the preferences without going through
  // the store that sets the theme, so the theme has to be given their finish here, before the
  // parts below are set.
  ov_ui::deck::Theme::set_finish(settings.resolved());

  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Appearance";
  node.apply(*this, "setup/appearance");

  // Returns the content stack of a titled box; the caller brackets its children with begin() and
  // end().
  const auto box = [&](const std::string& id, const QString& title) -> Stack& {
    auto& settings_box = column_->child<kit::SettingsBox>(id);
    settings_box.set({title, std::nullopt, 12});
    return settings_box.content();
  };

  column_->begin();
  column_->child<kit::PageHeader>(kit::page_header_id("Appearance"))
      .set({dark, "Appearance",
            "The deck's finish. System follows the desktop: Light is silver, Dark is the black panel."});

  auto& finish = box("setup/appearance/finish", "Finish");
  finish.begin();
  finish_cards(finish, settings, dark);
  // A card chosen under a finish given at launch changes nothing on screen
  // until the next start: the page says so rather than seem to ignore it.
  if (settings.launch_finish != appearance::LaunchFinish::None)
    finish.child<kit::Paragraph>("setup/appearance/finish/forced")
        .set({QStringLiteral("This run shows the %1 finish given at launch (--finish); the finish chosen here "
                             "applies from the next launch.")
                  .arg(dark ? "black" : "silver"),
              {10.5f, 400, 100, false}, kit::tone(Tone::Caption, dark), std::nullopt, std::nullopt, {}});
  finish.end();

  auto& viewer = box("setup/appearance/viewer", "Picture Only");
  viewer.begin();
  auto& surround = viewer.child<Stack>("setup/appearance/surround");
  surround.set({true, 16, {}, Qt::AlignVCenter});
  surround.begin();
  surround.child<ColorSwatch>("setup/appearance/background-color")
      .set(rgb_color(viewer_background_rgb(host_)), dark,
           kit::on_press(this, [](AppearancePage& page) { page.open_color_panel(); }));
  kit::Key reset;
  reset.id = "setup/appearance/reset-background";
  reset.label = "Reset to black";
  reset.on_click = kit::on_press(this, [](AppearancePage& page) {
    // The sound needs its own check because the setter returns success when blocked. It plays even
    // if black is already stored and nothing is written.
    if (!blocked(page.host_)) page.host_.play_control_feedback(2);
    if (auto stored = set_viewer_background_rgb(page.host_, 0); !stored) report("viewerBackgroundRGB", stored.error());
  });
  // Reading the id and moving the key in one statement is sound because C++17 evaluates
  // `child(reset.id)` before the arguments of `set`.
  surround.child<ov_ui::deck::keys::Key>(reset.id).set(std::move(reset));
  surround.spacer("setup/appearance/surround/room");
  surround.end();
  viewer.child<kit::Paragraph>("setup/appearance/background-help")
      .set({"The surround outside the picture. Your look and exports stay the same.", {10.5f, 400, 100, false},
            kit::tone(Tone::Caption, dark), std::nullopt, std::nullopt, {}});
  viewer.child<ToggleRow>("setup/appearance/capture-compatibility/row")
      .set({"setup/appearance/capture-compatibility", "CAPTURE COMPATIBILITY",
            "Enable if a captured window freezes behind Picture Only. Uses 99% opacity to keep it playing.",
            shown_on(host_, Key::viewerCaptureCompatibility, false), dark,
            [this](bool on) {
              toggle_feedback(host_, on);
              if (auto stored = set_bool(host_, Key::viewerCaptureCompatibility, on); !stored)
                report("viewerCaptureCompatibility", stored.error());
            }});
  viewer.end();

  auto& background = box("setup/appearance/background", "Background");
  background.begin();
  // Without a tray the switch is shown off and disabled whatever is stored. The preference itself
  // is left alone, so it shows again once a tray is there.
  const bool tray = tray_available();
  background.child<ToggleRow>("setup/appearance/menu-bar/row")
      .set({"setup/appearance/menu-bar", "TRAY MODE",
            tray ? "Closing the deck keeps outputs, the MCP server and the render queue running. Open it again from "
                   "the tray icon. Quit exits the app."
                 : kNoTrayNote,
            tray && shown_on(host_, Key::menuBarEnabled, false), dark,
            [this](bool on) {
              toggle_feedback(host_, on);
              if (!host_.modal_up())
                (void)host_.dispatch_system(ov_model::intent::Services{ov_model::intent::services::SetMenuBarMode{on}});
              // Requested even when the dispatch was skipped or its result dropped, so that the
              // switch goes back to showing what is stored.
              render_.request();
            },
            !tray});
  background.end();

  auto& sound = box("setup/appearance/sound", "Sound");
  sound.begin();
  // Unlike the other two switches, this one counts as on when nothing readable is stored.
  sound.child<ToggleRow>("setup/appearance/sound-enabled/row")
      .set({"setup/appearance/sound-enabled", "CONTROL SOUNDS", "Clicks and detents as you turn knobs and press keys.",
            shown_on(host_, Key::soundEnabled, true), dark, [this](bool on) {
              // toggle_sound() takes no value, so `on` serves only the feedback. That comes after
              // the toggle here, whereas the switches above play theirs first, so it is requested
              // with the new sound setting already in place.
              if (!host_.modal_up())
                if (auto stored = host_.toggle_sound(); !stored) report("soundEnabled", stored.error());
              toggle_feedback(host_, on);
            }});
  sound.end();
  column_->end();
}

}  // namespace ov_views::shell::setup::pages

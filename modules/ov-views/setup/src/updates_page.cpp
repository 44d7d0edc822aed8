/*
 * Draws the Updates page: a box for the application, a box for each plugin that has a host on this
 * system, and one note for the hosts that run elsewhere. Everything shown is read again from the
 * global Updater and the plugin installers at each render, so the page keeps no copy of their
 * state. Key presses act on those objects and, directly or once an installer has finished, ask for
 * another render. The helpers at the top turn a plugin's status into its colour, keys and texts.
 */
#include "ov_views/shell/setup/updates_page.h"

#include <QVBoxLayout>

#include "appearance_parts.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/midi_ui/panel.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/paragraph.h"
#include "ov_views/shell/setup/stack.h"
#include "ov_views/shell/setup/updater.h"

namespace ov_views::shell::setup::pages {
namespace {

namespace status = plugins::status;
using kit::Stack;
using kit::Tone;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using plugins::PluginInstaller;
using updater::Updater;

// Where a build without an updater sends the user for a new version.
constexpr const char* kMakerSite = "https://quillfen.studio/orvelune";

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QColor installed_green() { return QColor::fromHslF(0.3333f, 0.8571f, 0.65f); }
QColor waiting_amber() { return QColor::fromHslF(0.0947f, 1.0f, 0.56f); }
QColor failure_red() { return QColor::fromHslF(0.0079f, 1.0f, 0.58f); }

// Green stands for a plugin that is in place, even if newer than this app's or a development link;
// amber for one the user can install or update. The rest takes the quiet caption colour.
QColor status_color(const plugins::PluginStatus& shown, bool dark) {
  if (std::holds_alternative<status::Installed>(shown) || std::holds_alternative<status::InstalledNewer>(shown) ||
      std::holds_alternative<status::DevelopmentLink>(shown))
    return installed_green();
  if (std::holds_alternative<status::NotInstalled>(shown) || std::holds_alternative<status::UpdateReady>(shown))
    return waiting_amber();
  return kit::tone(Tone::Caption, dark);
}

struct Action {
  // Ends the key's id, as in box id + "/reinstall"; the label is what the user reads.
  const char* name;
  const char* label;
  bool install;  // else remove
};

// A development link gets no keys, nor does a plugin that is not included or has no host. While an
// update is ready only that is offered, and Remove comes back once the plugin is up to date.
std::vector<Action> status_keys(const plugins::PluginStatus& shown) {
  if (std::holds_alternative<status::NotInstalled>(shown)) return {{"install", "Install Plugin", true}};
  if (std::holds_alternative<status::Installed>(shown))
    return {{"reinstall", "Reinstall", true}, {"remove", "Remove", false}};
  if (std::holds_alternative<status::UpdateReady>(shown)) return {{"update", "Update Plugin", true}};
  if (std::holds_alternative<status::InstalledNewer>(shown)) return {{"remove", "Remove", false}};
  return {};
}

// The first two states return early because they offer no install, so talk of a password would
// mislead. For the others the ending depends on whether the host is running now.
QString installer_note(const PluginInstaller& installer) {
  const plugins::PluginStatus& shown = installer.status();
  if (std::holds_alternative<status::DevelopmentLink>(shown))
    return "This plugin points at a development build. Orvelune leaves it alone.";
  if (std::holds_alternative<status::NotIncluded>(shown)) return "Release builds carry the plugin inside the app.";
  return QString("The system asks for your password to install it for all users.") +
         (installer.host_running() ? " Restart your host to load the change."
                                   : " Open your host afterwards and look for Orvelune in Effects.");
}

// "Final Cut Pro doesn't run on Linux, …", naming the hosts in turn.
std::string hosts_elsewhere_note(const std::vector<std::string_view>& hosts) {
  std::string names;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    // The last name is joined with "and", those before it with commas: "A", "A and B", "A, B and
    // C". The verb and the closing pronoun follow the number of names, so the list must not be
    // empty; render() sees to that.
    if (i > 0) names += i + 1 == hosts.size() ? " and " : ", ";
    names += hosts[i];
  }
  return names + (hosts.size() == 1 ? " doesn't" : " don't") + " run on Linux, so there is nothing to install for " +
         (hosts.size() == 1 ? "it." : "them.");
}

}  // namespace

std::string plugin_status(const plugins::PluginStatus& shown) {
  // Each state needs a branch here, as the chain has no fallback text. For example, UpdateReady
  // with 1.2 installed and 1.3 included reads "Installed 1.2 · 1.3 is ready".
  return std::visit(
      [](const auto& state) -> std::string {
        using State = std::decay_t<decltype(state)>;
        if constexpr (std::is_same_v<State, status::NotInstalled>) return "Not installed";
        if constexpr (std::is_same_v<State, status::Installed>) return "Installed \u00b7 " + state.version;
        if constexpr (std::is_same_v<State, status::UpdateReady>)
          return "Installed " + state.installed + " \u00b7 " + state.included + " is ready";
        if constexpr (std::is_same_v<State, status::InstalledNewer>)
          return "Installed \u00b7 " + state.version + " (newer than this app)";
        if constexpr (std::is_same_v<State, status::DevelopmentLink>) return "Linked to a development build";
        if constexpr (std::is_same_v<State, status::NotIncluded>) return "Not included in this build";
        if constexpr (std::is_same_v<State, status::NoHost>) return "Not available on Linux";
      },
      shown);
}

std::string version_line(const Updater& updater) {
  return "version " + updater.version + " \u00b7 build " + updater.build;
}

UpdatesPage::UpdatesPage(ModelHost& host, QWidget* parent)
    : PageView(parent), host_(host), column_(new Stack({false, 18, {}, {}})), render_([this] { render(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(column_);
  // Keeps the boxes at the top when the page is taller than they are.
  layout->addStretch(1);
  subscriptions_.push_back(host_.subscribe([this](const model_host::ModelEvent& event) {
    const auto* changed = std::get_if<model_host::event::Changed>(&event);
    // Other model changes do not touch this page by themselves; the window draws it again for
    // those it follows.
    if (changed && changed->bit == model_host::kUpdateStatusChanged) render_.request();
  }));
}

UpdatesPage::~UpdatesPage() = default;

void UpdatesPage::press_feedback() {
  // The host is also asked whether it has shut down, since a press can still arrive after that.
  if (!host_.modal_up() && !host_.shut_down()) host_.play_control_feedback(2);
}

// Called by the window when this page is the visible one, and by the page's own render_ after a
// press or a change of update status.
void UpdatesPage::render() {
  // The window has set the finish on the theme.
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Updates";
  node.apply(*this, "setup/updates");

  column_->begin();
  column_->child<kit::PageHeader>(kit::page_header_id("Updates"))
      .set({dark, "Updates", "Check for app updates and install the plugins included with this version."});
  application_box(*column_, dark);
  // A plug-in whose hosts don't run here has nothing to install: those are
  // named once, under the boxes of the others.
  std::vector<std::string_view> elsewhere;
  for (const plugins::PluginKind kind : plugins::kPluginKinds) {
    if (std::holds_alternative<status::NoHost>(plugins::Plugins::global().installer(kind).status())) {
      const auto& hosts = plugins::kind_info(kind).hosts_elsewhere;
      // Hosts are added in the order of the plugin kinds, which is the order the note names them
      // in.
      elsewhere.insert(elsewhere.end(), hosts.begin(), hosts.end());
    } else {
      plugin_box(*column_, dark, kind);
    }
  }
  if (!elsewhere.empty())
    column_->child<kit::Paragraph>("setup/updates/elsewhere")
        .set(midi_ui::panel::note(qtext(hosts_elsewhere_note(elsewhere)), dark));
  column_->end();
}

void UpdatesPage::application_box(Stack& column, bool dark) {
  // Fetched at each render and not kept, since set_global() can replace what it holds.
  Updater& updater = Updater::global();
  auto& box = column.child<kit::SettingsBox>("setup/updates/app");
  box.set({"Orvelune", qtext(version_line(updater)), 10});
  Stack& content = box.content();
  content.begin();
  // Without a controller there is nothing to check with or to switch, so the box ends after a
  // note. The note tells a build that has a feed from a development build.
  if (!updater.controller) {
    const QString note = updater.has_feed
                             ? QString("Updates aren't available in this build. Download the latest version from ") +
                                   kMakerSite + "."
                             : QString("This is a development build: it doesn't check for updates.");
    content.child<kit::Paragraph>("setup/updates/no-updater").set(midi_ui::panel::note(note, dark));
    // begin() has been called, so this early way out needs its own end().
    content.end();
    return;
  }

  auto& check_row = content.child<Stack>("setup/updates/check/row");
  check_row.set({true, 10, {}, Qt::AlignVCenter});
  check_row.begin();
  kit::Key check;
  check.id = "setup/updates/check";
  check.label = "Check for Updates";
  check.on_click = kit::on_press(this, [](UpdatesPage& page) {
    page.press_feedback();
    // The controller is looked up at the time of the press, not captured while drawing: it may
    // have been replaced or be gone by then.
    if (const auto& controller = Updater::global().controller) controller->check_for_updates();
    page.render_.request();
  });
  // The id is read before the key is moved from, because C++17 evaluates the object a method is
  // called on before the arguments.
  check_row.child<ov_ui::deck::keys::Key>(check.id).set(std::move(check));
  // Until a check has been recorded the line is left out.
  if (const auto last = updater.last_checked())
    check_row.child<kit::Paragraph>("setup/updates/last-checked")
        .set(midi_ui::panel::note(qtext("Last checked " + *last), dark));
  check_row.spacer("setup/updates/check/room");
  check_row.end();

  content.child<ToggleRow>("setup/updates/automatic/row")
      .set({"setup/updates/automatic", "CHECK AUTOMATICALLY",
            "Once a day, in the background. Nothing installs without asking.", updater.automatic_checks(), dark,
            [this](bool on) {
              ov_ui::update([&] {
                press_feedback();
                // The switch takes its position from automatic_checks() at the next render and not
                // from the value pressed, so it shows what the controller really holds.
                Updater::global().set_automatic_checks(on);
                render_.request();
              });
            }});
  content.child<ToggleRow>("setup/updates/beta/row")
      .set({"setup/updates/beta", "BETA UPDATES",
            updater.beta ? "Get each beta as it comes out, and the stable release once it's newer."
                         : "Stable releases only. An installed beta stays until a newer stable release replaces it.",
            updater.beta, dark, [this](bool on) {
              ov_ui::update([&] {
                press_feedback();
                // The host hears of the choice before the updater does, because set_beta_updates()
                // goes straight on to a check. The text under the switch changes with the next
                // render, as it depends on the same flag.
                host_.updater_set_beta_updates(on);
                Updater::global().set_beta_updates(on);
                render_.request();
              });
            }});
  content.end();
}

void UpdatesPage::plugin_box(Stack& column, bool dark, plugins::PluginKind kind) {
  PluginInstaller& installer = plugins::Plugins::global().installer(kind);
  const plugins::KindInfo& info = plugins::kind_info(kind);
  // The box id starts every id in this box, which keeps the parts of two plugin boxes apart.
  const std::string id(info.box_id);
  const plugins::PluginStatus& shown = installer.status();
  const QString status_text = qtext(plugin_status(shown));

  auto& box = column.child<kit::SettingsBox>(id);
  std::optional<QString> folder;
  // An installer without a folder gets a box with no folder line, not an empty one.
  if (!installer.folder().empty()) folder = QString::fromStdString(installer.folder().string());
  box.set({qtext(std::string(info.title)), folder, 10});
  Stack& content = box.content();
  content.begin();

  auto& row = content.child<Stack>(id + "/status");
  row.set({true, 8, {}, Qt::AlignVCenter});
  ov_ui::a11y::A11yNode label;
  label.role = ov_ui::a11y::Role::Group;
  // The row carries the status as its accessible label, since the lamp says it by colour alone.
  label.label = status_text.toStdString();
  label.apply(row, id + "/status");
  row.begin();
  row.child<ov_ui::deck::lights::Led>(id + "/status/lamp").set({status_color(shown, dark), 1, 6, true});
  row.child<DeckText>(id + "/status/text")
      .set({status_text, DeckFont{11, 500, 100, false}, kit::tone(Tone::Title, dark), 0, 0.8f, std::nullopt});
  row.spacer(id + "/status/room");
  row.end();

  // With no keys to offer the whole row is left out, so it leaves no gap in the box.
  if (const auto keys = status_keys(shown); !keys.empty()) {
    auto& key_row = content.child<Stack>(id + "/keys");
    key_row.set({true, 8, {}, Qt::AlignVCenter});
    key_row.begin();
    for (const Action& action : keys) {
      kit::Key key;
      key.id = id + "/" + action.name;
      key.label = action.label;
      // Every key of this plugin is off while its installer works, so an install and a removal
      // cannot be started side by side.
      key.disabled = installer.busy();
      // The kind is captured and the installer looked up again at the press. The install flag is
      // copied because the list of actions is gone by then.
      key.on_click = kit::on_press(this, [kind, install = action.install](UpdatesPage& page) {
        PluginInstaller& runner = plugins::Plugins::global().installer(kind);
        // The key shows the state of the last render; an installer that became busy since then is
        // caught here.
        if (runner.busy()) return;
        page.press_feedback();
        auto arguments = install ? runner.install_arguments() : runner.uninstall_arguments();
        // When the installer has no arguments to give, nothing is run and the press ends with its
        // feedback.
        if (!arguments) return;
        // The work can outlast the page, so the callback holds a weak pointer and does nothing
        // once the page is gone.
        runner.run(std::move(*arguments), [weak = QPointer<UpdatesPage>(&page)] {
          if (weak) weak->render_.request();
        });
      });
      key_row.child<ov_ui::deck::keys::Key>(key.id).set(std::move(key));
    }
    key_row.spacer(id + "/keys/room");
    key_row.end();
  }

  content.child<kit::Paragraph>(id + "/note").set(midi_ui::panel::note(installer_note(installer), dark));
  if (const auto& error = installer.error()) {
    // Starts from the look of an ordinary note and changes the colour alone, so that the error
    // keeps the note's type and spacing.
    auto props = midi_ui::panel::note(qtext(*error), dark);
    props.color = failure_red();
    content.child<kit::Paragraph>(id + "/error").set(props);
  }
  content.end();
}

}  // namespace ov_views::shell::setup::pages

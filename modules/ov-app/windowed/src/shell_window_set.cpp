/*
 * Wires the shell's views, deck parts and session commands to one model host, and passes the
 * window set's calls on to the window registry built from them. The constructor fills a table of
 * factories and callbacks and hands it to the registry, which the other methods reach through
 * windows_. The dumps go to the deck found in the main window at that moment. close_windows goes
 * past the registry and deletes the shell's windows directly.
 */
#include "shell_window_set.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "ov_app/desktop/documents.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/update.h"
#include "ov_ui/window.h"
#include "ov_views/guides/reference_guide.h"
#include "ov_views/guides/workflow_guide.h"
#include "ov_views/perform/context_card.h"
#include "ov_views/perform/live_dock.h"
#include "ov_views/perform/saved_looks_panel.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/inspector/controls.h"
#include "ov_views/shell/inspector/shortcuts.h"
#include "ov_views/shell/library/deck_part.h"
#include "ov_views/shell/menus/menu_bar.h"
#include "ov_views/shell/midi_ui/banner.h"
#include "ov_views/shell/midi_ui/midi_button.h"
#include "ov_views/shell/monitor/transport.h"
#include "ov_views/shell/monitor/viewer.h"
#include "ov_views/shell/model_host_adapter.h"
#include "ov_views/shell/modulation/deck_part.h"
#include "ov_views/shell/outputs/output_switches.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/setup_window.h"
#include "ov_views/shell/setup/shell_view.h"
#include "ov_views/shell/session_ui/export_review.h"
#include "ov_views/shell/session_ui/install.h"
#include "ov_views/shell/session_ui/menu_bar_mode.h"
#include "ov_views/shell/session_ui/opening.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "ov_views/shell/simple/simple_panel_view.h"
#include "ov_views/shell/sources/source_button_view.h"
#include "ov_views/shell/stub_views.h"
#include "review_sheet.h"

namespace ov_app {

namespace shell = ov_views::shell;
namespace session_ui = shell::session_ui;

namespace {

// The deck's session commands, each run while the model host lives.
void add_session_services(shell::DeckServices& services,
                          const std::shared_ptr<ov_views::model_host::ModelHost>& host) {
  using Run = void (*)(const session_ui::ModelHostHandle&);
  const std::weak_ptr<ov_views::model_host::ModelHost> weak = host;
  // Works in two steps: the outer call picks the session function now, and the lambda it returns
  // is the stored command. That one locks the host when it runs, so it does nothing once the host
  // has gone, and the host cannot vanish while the function is working. The widget it is handed is
  // not used.
  const auto command = [weak](Run run) {
    return [weak, run](QWidget*) {
      if (auto live = weak.lock()) run(live);
    };
  };
  services.new_session = command(session_ui::new_session);
  services.open_session = command(session_ui::open_session);
  services.save_session = command(session_ui::save_session);
  services.save_session_as = command(session_ui::save_session_as);
  services.recover_session = command(session_ui::recover_session);
  services.discard_session_recovery = command(session_ui::discard_session_recovery);
  // Written out because it also carries a path, which the Run signature has no room for.
  services.open_recent_session = [weak](QWidget*, const std::string& path) {
    if (auto live = weak.lock()) session_ui::open_recent_session(live, path);
  };
}

}  // namespace

void install_appearance(ov_views::model_host::ModelHost& host, const std::optional<std::string>& finish) {
  namespace appearance = shell::setup::appearance;
  // The `finish` callback made in the constructor reads these settings back through
  // AppearanceSettings::current.
  appearance::AppearanceSettings::install(host, appearance::launch_finish(finish), appearance::desktop_style());
}

ShellWindowSet::ShellWindowSet(std::shared_ptr<ov_views::model_host::ModelHost> host)
    : host_(std::move(host)), menu_bars_(std::make_shared<shell::menus::MenuBars>()) {
  // The views start as stubs, and the assignments below put real ones in their place. The order
  // matters: `deck` is moved into the deck factory and `views` into the registry, so whatever
  // belongs in either has to be set before its move.
  shell::Views views = shell::stubs::stub_views();
  shell::DeckOptions deck;
  deck.parts.look_library = shell::library::deck_part();
  deck.parts.controls = shell::inspector::deck_part();
  deck.parts.modulation_drawer = shell::modulation::deck_part();
  deck.parts.simple_panel = [](const shell::DeckPartContext& context) -> QWidget* {
    // The edit group may be absent; the panel then gets an empty optional, otherwise a copy of the
    // group.
    std::optional<ov_ui::deck::EditGroup> edits;
    if (context.edit_group) edits = *context.edit_group;
    return new shell::simple::SimplePanelView(context.model_host, edits, context.parent);
  };
  deck.parts.transport = shell::monitor::transport::deck_part();
  deck.parts.midi_button = [](const shell::DeckPartContext& context) -> QWidget* {
    return new shell::midi_ui::MidiButton(*context.model_host, context.parent);
  };
  deck.parts.midi_banner = [](const shell::DeckPartContext& context) -> QWidget* {
    return new shell::midi_ui::MidiBanner(*context.model_host, context.parent);
  };
  deck.picture_keys = [](QWidget& picture, const std::shared_ptr<ov_views::model_host::ModelHost>& host,
                        ov_ui::deck::EditGroup* edit_group) {
    (void)shell::inspector::shortcuts::bind(picture, host, edit_group);
  };
  // Holds the host weakly, like the session commands, so a press after the host has gone does
  // nothing.
  deck.services.toggle_midi_learn = [weak = std::weak_ptr<ov_views::model_host::ModelHost>(host_)] {
    if (auto host = weak.lock()) shell::midi_ui::toggle_learn(*host);
  };
  deck.parts.live_dock = shell::perform::live_dock_part();
  deck.parts.saved_looks = shell::perform::saved_looks::deck_part();
  deck.parts.context_card = shell::perform::saved_looks::context_card_part();
  deck.parts.source_button = [](const shell::DeckPartContext& context) -> QWidget* {
    return new shell::sources::SourceButtonView(context.model_host, shell::sources::platform_open_panel(),
                                                context.parent);
  };
  deck.parts.output_lamps = [](const shell::DeckPartContext& context) -> QWidget* {
    return new shell::outputs::OutputLamps(context.model_host, context.parent);
  };
  deck.parts.record_key = [](const shell::DeckPartContext& context) -> QWidget* {
    return new shell::sources::RecordingKeyView(context.model_host, context.parent);
  };
  deck.parts.export_button = [](const shell::DeckPartContext& context) -> QWidget* {
    return new session_ui::ExportButton(context.model_host, context.parent);
  };
  // ReviewSheet hands the parent on to QWidget, so the parent deletes the sheet along with itself.
  deck.parts.export_review = [](const shell::DeckPartContext& context) -> QWidget* {
    return new ReviewSheet(context.model_host, context.parent);
  };
  // Writes into deck.services, so it has to run before `deck` is moved into the factory below.
  add_session_services(deck.services, host_);
  deck.on_drop = session_ui::drop_handler(host_);
  views.deck = shell::Deck::factory(host_, std::move(deck));
  // The commands above fall silent without a host, but this callback has a Result to return and
  // reports the loss as an error.
  views.configure_viewer = [weak = std::weak_ptr<ov_views::model_host::ModelHost>(host_)](
                               shell::ShellWindow& window) -> ov_core::Result<void, std::string> {
    auto host = weak.lock();
    if (!host) return ov_core::err(std::string("the model host is gone"));
    return shell::monitor::viewer::configure_viewer(window, *host);
  };
  views.show_about_panel = [] { shell::setup::show_about_panel(ORVELUNE_VERSION, ORVELUNE_RELEASE_LABEL); };
  views.refresh_menu_bar = shell::menu_bar_refresh(menu_bars_, host_);
  // Shares the MenuBars object that the refresh above was made with, and its own handle keeps that
  // object alive as long as the callback.
  views.attach_menu_bar = [bars = menu_bars_](QMenuBar* bar) { bars->attach(bar); };
  session_ui::install_views(views, host_);
  // The Setup window's commands reach the windows made below.
  auto made = std::make_shared<std::weak_ptr<shell::ApplicationWindows>>();
  // The registry does not exist yet, so the factories share `made`, an empty weak handle that is
  // filled in after create has returned. A call before that, or after the registry has gone, locks
  // to null, and the page is built without deck windows. The handle is weak because the registry
  // is given these factories: a strong one could form a cycle that keeps both alive for good.
  views.setup = [host = host_, made](shell::SetupPage page, shell::ShellWindow&) -> shell::SetupView* {
    shell::setup::SetupServices services;
    if (auto windows = made->lock()) services.windows = windows->deck_windows();
    // Locks again when the command runs, not when the page is built, so it finds the registry as
    // it is then.
    services.show_deck = [made] {
      if (auto windows = made->lock()) (void)windows->show_deck();
    };
    return shell::setup::make_setup_view(*host, page, std::move(services));
  };
  views.workflow_guide = [host = host_, made](shell::ShellWindow&) -> QWidget* {
    const auto windows = made->lock();
    // Without a registry the guide is still made, with null for the deck windows.
    return new shell::guides::WorkflowGuideWindow(host, windows ? windows->deck_windows() : nullptr);
  };
  views.reference_guide = [host = host_, made](shell::ShellWindow& window) -> QWidget* {
    namespace reference = shell::guides::reference;
    // The dialog runs its own event loop and returns when the user is done, so `answer` is called
    // once, before open_file returns. The message's length is passed along because a string_view
    // need not end in a null byte.
    auto open_file = [parent = &window](std::string_view message, std::function<void(reference::PanelAnswer)> answer) {
      const QString path = QFileDialog::getOpenFileName(parent, QString::fromUtf8(message.data(), qsizetype(message.size())),
                                                        {}, "Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)");
      // Qt gives an empty path when the user cancels; the guide is told so with NoFile rather than
      // left waiting.
      if (path.isEmpty()) {
        answer(reference::NoFile{});
      } else {
        answer(std::filesystem::path(path.toStdString()));
      }
    };
    // Stays empty when there is no registry; otherwise the guide gets a weak handle and does not
    // keep the deck windows alive.
    std::weak_ptr<shell::secondary_menus::DeckWindows> deck_windows;
    if (auto windows = made->lock()) deck_windows = windows->deck_windows();
    return new reference::ReferenceGuideWindow(*host, std::move(open_file), std::move(deck_windows));
  };
  // Looks the settings up at each call instead of keeping a value from construction, so it answers
  // with the finish in force at that time.
  auto finish = [host = host_] { return shell::setup::appearance::AppearanceSettings::current(*host).resolved(); };
  windows_ = shell::ApplicationWindows::create(shell::model_host_port(host_, finish), std::move(views));
  *made = windows_;
}

// Members go in reverse order of declaration: background_ first, then windows_, menu_bars_ and
// this object's share of the host. Keep that order in the header, so that the background handle is
// let go while the windows and the host are still held here.
ShellWindowSet::~ShellWindowSet() = default;

void ShellWindowSet::install_actions() {
  shell::ApplicationWindows::install_actions(windows_);
  shell::midi_ui::install_actions(host_);
}

ov_core::Result<QWidget*, std::string> ShellWindowSet::open_main(const std::optional<std::array<float, 4>>& frame) {
  // The requested frame may be empty; main_frame settles which one the window opens with.
  auto opened = windows_->open_main(windows_->main_frame(frame));
  if (!opened) return ov_core::err(opened.error());
  return static_cast<QWidget*>(*opened);
}

QWidget* ShellWindowSet::main_window() const { return windows_->main_window(); }

Status ShellWindowSet::open_setup(std::string_view page) {
  // Compares the name with each page's key, so the spelling lives in setup_page_key alone. The key
  // of Midi, for example, fails three comparisons and opens at the fourth. A page can be opened by
  // name only if it is in this list, so a new one needs an entry here.
  for (const auto candidate : {shell::SetupPage::Updates, shell::SetupPage::Output, shell::SetupPage::Osc,
                               shell::SetupPage::Midi, shell::SetupPage::Agents, shell::SetupPage::Appearance})
    if (shell::setup_page_key(candidate) == page) return windows_->open_setup(candidate);
  return {};
}

// The returned handle is kept in background_ for the life of this object; calling this again
// replaces it and lets go of the former one.
void ShellWindowSet::install_background() { background_ = session_ui::install_background(windows_, host_); }

void ShellWindowSet::open_urls(const desktop::UrlBatch& urls) {
  // Splits the batch in two: one part goes to the session flow, and the rest is named in a single
  // message, sent to stderr for whoever started the program from a terminal and to the host as a
  // problem.
  const auto split = desktop::one_file_at_a_time(urls);
  session_ui::open_urls(windows_, host_, split.opened);
  if (!split.not_opened.empty()) {
    const std::string text = desktop::not_opened_text(split.not_opened);
    std::fprintf(stderr, "orvelune: open: %s\n", text.c_str());
    session_ui::report_problem(*host_, text);
  }
  // Handed over from the desktop or a terminal, it is wanted in front.
  session_ui::bring_forward(windows_);
}

void ShellWindowSet::reopen() { session_ui::reopen(windows_); }

// Looks the deck up at each call rather than keeping a pointer, which would go stale when the main
// window is closed and made again. No main window and a main window whose root is not a Deck give
// the same error.
ov_core::Result<shell::Deck*, std::string> ShellWindowSet::deck() const {
  shell::ShellWindow* main = windows_->main_window();
  shell::Deck* found = main != nullptr ? main->root_as<shell::Deck>() : nullptr;
  if (found == nullptr) return ov_core::err(std::string(ov_ui::kWindowNotFound));
  return found;
}

Status ShellWindowSet::activate_accessibility() {
  auto found = deck();
  // Wrapped anew because the Result of deck() holds another value type than the one returned here.
  if (!found) return ov_core::err(found.error());
  return (*found)->activate_accessibility();
}

ov_core::Result<nlohmann::ordered_json, std::string> ShellWindowSet::text_dump() {
  auto found = deck();
  if (!found) return ov_core::err(found.error());
  return (*found)->text_dump();
}

ov_core::Result<nlohmann::ordered_json, std::string> ShellWindowSet::accessibility_dump() {
  auto found = deck();
  if (!found) return ov_core::err(found.error());
  return (*found)->accessibility_dump();
}

void ShellWindowSet::close_windows() {
  // Every window of the shell, also the main window the quit has already
  // let go of; straight to deletion, as a close would ask the quit again.
  // Deleting an owner takes its floating windows along.
  std::vector<QPointer<QWidget>> windows;
  // Collects first and deletes afterwards, through QPointers, because one deletion can take other
  // listed windows with it. If A owns B and both are listed, deleting A also destroys B; B's entry
  // then reads null, and deleting null does nothing. Raw pointers would be deleted twice.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (dynamic_cast<shell::ShellWindow*>(window) != nullptr) windows.emplace_back(window);
  for (const QPointer<QWidget>& window : windows) delete window.data();
}

}  // namespace ov_app

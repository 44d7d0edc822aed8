/*
 * Hands a command to the main deck window and finds and opens the acknowledgements text. Each step
 * that can come up empty, such as a closed window or an absent file, ends the call quietly.
 */
#include "ov_views/guides/deck_dispatch.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>
#include <system_error>

#include "ov_ui/keys.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"

namespace ov_views::shell::guides {

void dispatch_to_deck(const ov_ui::Action& command, const std::weak_ptr<secondary_menus::DeckWindows>& windows) {
  const auto live = windows.lock();
  if (!live) return;
  const ov_ui::WindowHandle<> main = live->main_window();
  const auto deck = live->deck(main);
  if (!deck) return;
  // A window that went away meanwhile fails the update; nothing to say.
  (void)main.update([&](QWidget& window) {
    window.raise();
    window.activateWindow();
    QWidget* from = window.focusWidget();
    // Focus may be missing or lie in another window; the deck's remembered element is tried next,
    // and the window itself last.
    if (from == nullptr || from->window() != &window) from = deck->focus.data();
    ov_ui::dispatch_action(from != nullptr ? from : &window, command);
  });
}

std::optional<std::filesystem::path> acknowledgements_file(const std::filesystem::path& program) {
  const std::filesystem::path folder = program.parent_path();
  // A relative path such as bin/prog has no folder above bin to search from; /usr/bin/prog leads
  // to /usr/share/orvelune.
  if (folder.empty() || folder.parent_path().empty()) return std::nullopt;
  // The program's resources lie in share/orvelune beside its bin folder.
  std::filesystem::path file = folder.parent_path() / "share" / "orvelune" / "Acknowledgements.txt";
  std::error_code error;
  // With the error argument, a failed lookup returns false instead of throwing.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

void open_acknowledgements(const std::function<void(const std::filesystem::path&)>& open) {
  std::error_code error;
  // Linux links this path to the running executable, so the working directory doesn't matter.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const auto file = acknowledgements_file(program);
  if (!file) return;
  if (open)
    open(*file);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file->string())));
}

}  // namespace ov_views::shell::guides

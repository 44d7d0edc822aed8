/*
 * Opens what reaches the program as URLs or file paths, and brings its windows back to the user.
 * open_urls sorts each URL by its parsed target, and a media target takes the same way as a
 * dropped path. Failures to open a window or a media file go to detail::report, and a media file
 * that did not open is also shown in the window.
 */
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_model/model/oneshot.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/session_ui/opening.h"
#include "ov_views/shell/session_ui/rules.h"
#include "report.h"

namespace ov_views::shell::session_ui {

void open_urls(const std::shared_ptr<ApplicationWindows>& windows, const ModelHostHandle& host,
               const std::vector<std::string>& urls) {
  // A URL that parses to none of the three kinds is passed over without a report.
  for (const auto& url : urls) {
    const UrlTarget target = parse_url(url);
    if (const auto* session = std::get_if<SessionFile>(&target)) {
      open_recent_session(host, session->path);
    } else if (const auto* page = std::get_if<SetupPage>(&target)) {
      if (auto opened = windows->open_setup(*page); !opened) detail::report("window", opened.error());
    } else if (const auto* file = std::get_if<MediaFile>(&target)) {
      open_dropped_paths(host, {file->path});
    }
  }
}

// Takes up only the first path. True means that a path was acted on, not that it opened; an empty
// list gives false.
bool open_dropped_paths(const ModelHostHandle& host, const std::vector<std::string>& paths) {
  if (paths.empty()) return false;
  const std::string& path = paths.front();
  if (has_extension(path, "json", true)) {
    dispatch(*host, ov_model::intent::General{ov_model::intent::general::ImportLook{path}});
    return true;
  }
  // The reply end travels with the intent and the answer end stays here. No reply by the time
  // dispatch returns is treated as no failure.
  auto [reply, answer] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
  dispatch(*host, ov_model::intent::OpenMedia{path, std::move(reply)});
  // The model answers within the dispatch; a file that did not open is said
  // in the window as well as in the log.
  if (auto opened = answer.try_take(); opened && !*opened) {
    detail::report("open", opened->error().message);
    report_problem(*host, opened->error().message);
  }
  return true;
}

void bring_forward(const std::shared_ptr<ApplicationWindows>& windows) {
  ov_ui::update([&] { (void)windows->show_deck(); });
  // A window manager that keeps a running program from taking the focus
  // still marks the window as asking for attention.
  if (QWidget* main = windows->main_window()) QApplication::alert(main);
}

void reopen(const std::shared_ptr<ApplicationWindows>& windows) {
  ov_ui::update([&] {
    if (windows->main_window() != nullptr) {
      // If showing fails, control falls through and a new main frame is opened instead.
      if (auto shown = windows->show_deck(); shown) return;
    }
    if (auto opened = windows->open_main(windows->main_frame(std::nullopt)); !opened) detail::report("window", opened.error());
  });
}

}  // namespace ov_views::shell::session_ui

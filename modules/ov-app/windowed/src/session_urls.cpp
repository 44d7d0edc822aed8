/*
 * Opens those URLs of a batch that name a session file, one after another, through the model host.
 * session_file judges by the text alone and does not look at the disk; open_session_urls then
 * checks the model's state before it dispatches, and reports refusals and new problems on stderr.
 */
#include "session_urls.h"

#include <QUrl>

#include <algorithm>
#include <cstdio>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_host.h"

namespace ov_app {

namespace {

void say(const std::string& line) { std::fprintf(stderr, "orvelune: open: %s\n", line.c_str()); }

// Lowers ASCII letters only, whatever the locale, so "Set.ORVELUNE" matches. A file called just
// ".orvelune" has no extension by the rules of std::filesystem and is refused.
bool session_name(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return extension == ".orvelune" && path.stem() != "";
}

}  // namespace

std::optional<std::filesystem::path> session_file(const std::string& url) {
  std::filesystem::path path;
  if (url.starts_with("file://")) {
    const QUrl parsed(QString::fromStdString(url));
    if (!parsed.isLocalFile()) return std::nullopt;
    path = parsed.toLocalFile().toStdString();
  } else if (url.starts_with("/")) {
    path = url;
  } else {
    return std::nullopt;
  }
  if (!session_name(path)) return std::nullopt;
  return path;
}

void open_session_urls(ov_views::model_host::ModelHost& host, const desktop::UrlBatch& urls) {
  for (const auto& url : urls) {
    // What names no session file is not ours to open.
    const auto path = session_file(url);
    if (!path) continue;
    // Read again for each URL, as an earlier open in the batch may have changed it.
    const auto& state = host.model().state;
    // Opening replaces the session: work not saved yet, and a recovered
    // session that waits for the user, are not given up unasked.
    if (state.session_dirty || state.recovery_pending) {
      say(path->string() + ": the current session has unsaved work; open it from the deck");
      continue;
    }
    // A copy from before the dispatch, so that a problem that already stood is not blamed on this
    // open.
    const auto before = host.model().status.problem;
    ov_ui::update([&] {
      host.dispatch_system(ov_model::intent::General{ov_model::intent::general::OpenSession{path->string()}});
    });
    if (const auto& problem = host.model().status.problem; problem && problem != before) say(*problem);
  }
}

}  // namespace ov_app

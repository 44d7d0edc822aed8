// A start from the desktop: the launcher and the file manager run the program
// with the files and URLs to open as its only arguments, which is how this
// system asks an application to open documents.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov_app/desktop/opened_urls.h"

namespace ov_app::desktop {

// The documents named by `args` when every argument names one (none begins
// with a dash): URLs stay as given, paths become absolute against `folder`,
// the folder the program was started in. None for an empty list or one with
// an option in it, which the command line reads instead.
std::optional<UrlBatch> documents(std::span<const std::string> args, const std::filesystem::path& folder);

// Why a path of the batch cannot be opened by anyone ("cannot open <path>:
// No such file or directory"); none when every path names a readable file.
// URLs are the receiver's to judge.
std::optional<std::string> unreadable_document(const UrlBatch& batch);

// A window shows one file at a time: of the files in a batch (paths and
// file: URLs, not the application's own pages) the first is opened, and the
// names of the others are told.
struct OneFileAtATime {
  UrlBatch opened;                      // the first file and every page, in order
  std::vector<std::string> not_opened;  // the other files' names
};
OneFileAtATime one_file_at_a_time(const UrlBatch& batch);

// "Not opened: b.png, c.png. Orvelune opens one file at a time."
std::string not_opened_text(const std::vector<std::string>& names);

}  // namespace ov_app::desktop

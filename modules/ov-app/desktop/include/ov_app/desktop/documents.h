// A start from the desktop: the launcher and the file manager run the program
// with the files and URLs to open as its only arguments, which is how this
// system asks an application to open documents.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "ov_app/desktop/opened_urls.h"

namespace ov_app::desktop {

// The documents named by `args` when every argument names one (none begins
// with a dash): URLs stay as given, paths become absolute against `folder`,
// the folder the program was started in. None for an empty list or one with
// an option in it, which the command line reads instead.
std::optional<UrlBatch> documents(std::span<const std::string> args, const std::filesystem::path& folder);

}  // namespace ov_app::desktop

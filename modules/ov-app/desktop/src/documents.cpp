/*
 * Turns command-line arguments into a batch of absolute paths and URLs, finds the first path that
 * cannot be opened, and splits a batch so that one file opens while the others are named in a
 * message. Whether an entry counts as a URL decides its course: a URL goes through unchanged and
 * is not looked up on disk, a plain path is resolved against a folder and tested. The functions
 * keep no state between calls.
 */
#include "ov_app/desktop/documents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>
#include <utility>

namespace ov_app::desktop {

namespace {

// Without "://" only the application's own scheme counts, in any case: "Orvelune:plugin" is a URL,
// "notes:today.orvelune" stays a path.
bool is_url(const std::string& text) {
  if (text.find("://") != std::string::npos) return true;
  constexpr std::string_view kScheme = "orvelune:";
  return text.size() >= kScheme.size() &&
         std::equal(kScheme.begin(), kScheme.end(), text.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The application's own pages ("orvelune:…"), which are no file to open.
bool is_page(const std::string& text) { return is_url(text) && !text.starts_with("file:"); }

std::string name_of(const std::string& entry) {
  const std::string path = entry.starts_with("file://") ? entry.substr(7) : entry;
  const std::string name = std::filesystem::path(path).filename().string();
  // A path that ends in a slash has an empty file name, so the whole entry is shown instead.
  return name.empty() ? entry : name;
}

}  // namespace

std::optional<std::string> unreadable_document(const UrlBatch& batch) {
  for (const auto& entry : batch) {
    if (is_url(entry)) continue;
    struct stat found {};
    int error = 0;
    if (::stat(entry.c_str(), &found) != 0) {
      error = errno;
    } else if (S_ISDIR(found.st_mode)) {
      // A folder may well pass the read test below, so it has to be caught first.
      error = EISDIR;
    } else if (::access(entry.c_str(), R_OK) != 0) {
      error = errno;
    }
    if (error != 0) return "cannot open " + entry + ": " + std::generic_category().message(error);
  }
  return std::nullopt;
}

OneFileAtATime one_file_at_a_time(const UrlBatch& batch) {
  OneFileAtATime split;
  bool first = true;
  for (const auto& entry : batch) {
    // Pages are tested first, so the exchange runs only for files and a page never uses up the one
    // place.
    if (is_page(entry) || std::exchange(first, false)) {
      split.opened.push_back(entry);
    } else {
      split.not_opened.push_back(name_of(entry));
    }
  }
  return split;
}

std::string not_opened_text(const std::vector<std::string>& names) {
  std::string text = "Not opened: ";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + names[i];
  return text + ". Orvelune opens one file at a time.";
}

std::optional<UrlBatch> documents(std::span<const std::string> args, const std::filesystem::path& folder) {
  if (args.empty()) return std::nullopt;
  UrlBatch batch;
  for (const auto& arg : args) {
    // One option, a lone "-" or an empty argument turns down the whole list, not just that
    // argument.
    if (arg.empty() || arg.front() == '-') return std::nullopt;
    if (is_url(arg)) {
      batch.push_back(arg);
      continue;
    }
    // The running instance reads the path from a folder of its own.
    const std::filesystem::path path(arg);
    batch.push_back(path.is_absolute() ? arg : (folder / path).lexically_normal().string());
  }
  return batch;
}

}  // namespace ov_app::desktop

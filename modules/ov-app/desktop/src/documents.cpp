#include "ov_app/desktop/documents.h"

#include <algorithm>
#include <cctype>

namespace ov_app::desktop {

namespace {

bool is_url(const std::string& text) {
  if (text.find("://") != std::string::npos) return true;
  constexpr std::string_view kScheme = "orvelune:";
  return text.size() >= kScheme.size() &&
         std::equal(kScheme.begin(), kScheme.end(), text.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::optional<UrlBatch> documents(std::span<const std::string> args, const std::filesystem::path& folder) {
  if (args.empty()) return std::nullopt;
  UrlBatch batch;
  for (const auto& arg : args) {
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

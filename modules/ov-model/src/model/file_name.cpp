/*
 * Gives the text to show for a path and makes typed text into an absolute path.
 */
#include "ov_model/model/file_name.h"

#include "ov_model/session/asset.h"

namespace ov_model::model {

std::string file_name(const std::filesystem::path& path) {
  // "." components and trailing separators are not names of their own.
  std::filesystem::path last;
  // relative_path() drops the root, so "/" yields no component.
  for (const auto& component : path.relative_path())
    if (!component.empty() && component != ".") last = component;
  const bool normal = !last.empty() && last != "..";
  // Paths ending in ".." are shown whole, as is "/"; "/a/b/./" gives "b".
  return session::lossy_utf8((normal ? last : path).native());
}

}  // namespace ov_model::model

namespace ov_model::model {

std::optional<std::filesystem::path> absolute_path(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::error_code ec;
  auto path = std::filesystem::absolute(std::filesystem::path(text), ec);
  if (ec) return std::nullopt;
  return path;
}

}  // namespace ov_model::model

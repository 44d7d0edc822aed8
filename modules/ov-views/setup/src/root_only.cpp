#include <sys/stat.h>

#include <system_error>

#include "ov_views/shell/setup/plugins.h"

namespace ov_views::shell::setup::plugins {
namespace fs = std::filesystem;
namespace {

bool writable_by_others(const struct stat& facts) { return (facts.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// One file or folder: root's, and written by no one else. A folder above
// may be open to all when it is sticky, as /tmp is: others can add to it
// but cannot move or remove what root put there.
std::optional<std::string> entry_problem(const fs::path& path, uid_t root, bool above) {
  struct stat facts {};
  if (::lstat(path.c_str(), &facts) != 0) return path.string() + " is missing.";
  if (S_ISLNK(facts.st_mode)) return path.string() + " is a link.";
  if (facts.st_uid != root) return path.string() + " does not belong to root.";
  const bool sticky_folder = S_ISDIR(facts.st_mode) && (facts.st_mode & S_ISVTX) != 0;
  if (writable_by_others(facts) && !(above && sticky_folder))
    return "Others than root can change " + path.string() + ".";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> root_only_problem(const fs::path& path, bool whole_tree, uid_t root) {
  if (!path.is_absolute()) return path.string() + " is not an absolute path.";
  const fs::path plain = path.lexically_normal();
  if (auto problem = entry_problem(plain, root, false)) return problem;
  for (fs::path above = plain.parent_path();; above = above.parent_path()) {
    if (auto problem = entry_problem(above, root, true)) return problem;
    if (above == above.root_path()) break;
  }
  if (!whole_tree) return std::nullopt;
  std::error_code error;
  fs::recursive_directory_iterator entry(plain, fs::directory_options::none, error), end;
  for (; !error && entry != end; entry.increment(error))
    if (auto problem = entry_problem(entry->path(), root, false)) return problem;
  if (error) return plain.string() + " could not be read.";
  return std::nullopt;
}

}  // namespace ov_views::shell::setup::plugins

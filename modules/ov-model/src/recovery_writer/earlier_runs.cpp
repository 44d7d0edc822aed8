#include "ov_model/recovery_writer/earlier_runs.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace ov_model::recovery_writer {
namespace {

namespace fs = std::filesystem;

std::string earlier_stem(const fs::path& recovery) { return recovery.stem().string() + " (earlier run"; }

bool is_earlier_copy(const fs::path& recovery, const fs::path& candidate) {
  const std::string name = candidate.filename().string();
  return name.starts_with(earlier_stem(recovery)) && candidate.extension() == recovery.extension();
}

}  // namespace

std::optional<fs::path> take_earlier_recovery(const fs::path& recovery) {
  std::error_code ec;
  if (fs::exists(recovery, ec)) {
    bool moved = false;
    for (int n = 1; n < 1000 && !moved; ++n) {
      const std::string suffix = n == 1 ? ")" : " " + std::to_string(n) + ")";
      const fs::path aside = recovery.parent_path() / (earlier_stem(recovery) + suffix + recovery.extension().string());
      if (::renameat2(AT_FDCWD, recovery.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
        moved = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
    if (!moved) return recovery;
  }
  return waiting_recovery(recovery);
}

std::optional<fs::path> waiting_recovery(const fs::path& recovery) {
  std::error_code ec;
  std::optional<fs::path> newest;
  fs::file_time_type newest_time{};
  for (fs::directory_iterator it(recovery.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_earlier_copy(recovery, it->path())) continue;
    const auto written = fs::last_write_time(it->path(), ec);
    if (ec) {
      ec.clear();
      continue;
    }
    if (!newest || written > newest_time) {
      newest = it->path();
      newest_time = written;
    }
  }
  return newest;
}

}  // namespace ov_model::recovery_writer

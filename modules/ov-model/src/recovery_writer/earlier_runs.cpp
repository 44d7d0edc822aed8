#include "ov_model/recovery_writer/earlier_runs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "ov_model/recovery_writer/recovery_claim.h"
#include "ov_model/session/session.h"

namespace ov_model::recovery_writer {
namespace {

namespace fs = std::filesystem;

struct Dated {
  fs::path path;
  fs::file_time_type written;
};

void say(const std::string& text) { std::fprintf(stderr, "orvelune: recovery: %s\n", text.c_str()); }

void remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    say("could not remove " + path.string() + ": " + std::strerror(errno));
}

std::string earlier_stem(const fs::path& recovery) { return recovery.stem().string() + " (earlier run"; }

bool is_earlier_copy(const fs::path& recovery, const fs::path& candidate) {
  const std::string name = candidate.filename().string();
  return name.starts_with(earlier_stem(recovery)) && candidate.extension() == recovery.extension();
}

// The file whose hidden sibling `name` is, when it is one: an atomic write
// of X makes ".X.<36-character id>".
std::optional<std::string> sibling_target(const std::string& name) {
  constexpr std::size_t kIdLength = 36;
  if (name.size() < 3 + kIdLength || name.front() != '.') return std::nullopt;
  const std::size_t dot = name.size() - kIdLength - 1;
  if (name[dot] != '.') return std::nullopt;
  const bool id = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dot) + 1, name.end(),
                              [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-'; });
  if (!id) return std::nullopt;
  return name.substr(1, dot - 1);
}

std::vector<Dated> listed(const fs::path& folder, const auto& wanted) {
  std::vector<Dated> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!wanted(it->path())) continue;
    std::error_code time_error;
    const auto written = fs::last_write_time(it->path(), time_error);
    if (!time_error) found.push_back({it->path(), written});
  }
  return found;
}

std::optional<fs::file_time_type> written_at(const fs::path& path) {
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return written;
}

// Finishes the write a killed run left half-done, or clears its remains.
void settle_interrupted_writes(const fs::path& recovery, const session::ParameterCatalog& catalog) {
  const fs::path folder = recovery.parent_path();
  const std::string name = recovery.filename().string();
  std::vector<Dated> own;
  const auto siblings = listed(folder, [](const fs::path& p) { return sibling_target(p.filename().string()); });
  for (const Dated& sibling : siblings) {
    const std::string target = *sibling_target(sibling.path.filename().string());
    if (target == name) {
      own.push_back(sibling);
    } else if (is_earlier_copy(recovery, folder / target)) {
      remove_file(sibling.path);  // a rewrite of a copy aside holds what that copy holds
    }
  }
  std::sort(own.begin(), own.end(), [](const Dated& a, const Dated& b) { return a.written > b.written; });
  const std::optional<fs::file_time_type> current = written_at(recovery);
  bool promoted = false;
  for (const Dated& sibling : own) {
    const bool newer = !current || sibling.written > *current;
    if (!promoted && newer && session::Session::read(sibling.path, catalog) &&
        ::rename(sibling.path.c_str(), recovery.c_str()) == 0) {
      promoted = true;
      continue;
    }
    remove_file(sibling.path);
  }
}

// Keeps the `keep` newest copies aside; how many went.
std::size_t prune_earlier_copies(const fs::path& recovery, std::size_t keep) {
  std::vector<Dated> aside =
      listed(recovery.parent_path(), [&](const fs::path& p) { return is_earlier_copy(recovery, p); });
  if (aside.size() <= keep) return 0;
  std::sort(aside.begin(), aside.end(), [](const Dated& a, const Dated& b) { return a.written > b.written; });
  std::size_t removed = 0;
  for (std::size_t i = keep; i < aside.size(); ++i) {
    remove_file(aside[i].path);
    removed += !fs::exists(aside[i].path);
  }
  return removed;
}

// Older copies go without the user's word: the line says so, and where the
// kept ones wait.
void say_pruned(const fs::path& recovery, std::size_t removed) {
  if (removed == 0) return;
  say("removed " + std::to_string(removed) + (removed == 1 ? " copy" : " copies") +
      " of earlier runs older than the newest " + std::to_string(kKeptEarlierCopies) + " kept in " +
      recovery.parent_path().string());
}

// Moves `copy` aside as an earlier run's copy of `recovery`, under the first
// such name that is free; false with errno set when it could not.
bool set_aside(const fs::path& copy, const fs::path& recovery) {
  // Room for what the other slots hand over too, before the pruning.
  constexpr int kNames = static_cast<int>(kKeptEarlierCopies) * (kRecoverySlots + 2);
  for (int n = 1; n <= kNames; ++n) {
    const std::string suffix = n == 1 ? ")" : " " + std::to_string(n) + ")";
    const fs::path aside = recovery.parent_path() / (earlier_stem(recovery) + suffix + recovery.extension().string());
    if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      // A whole session: it may have been written before copies were private.
      ::chmod(aside.c_str(), 0600);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The copies a window that ended without its slot's claim left there: they
// join this run's slot, so that whichever window starts next finds them.
void gather_other_slots(const fs::path& recovery, const fs::path& first, const session::ParameterCatalog& catalog) {
  for (int n = 1; n <= kRecoverySlots; ++n) {
    const fs::path slot = recovery_slot(first, n);
    std::error_code ec;
    if (slot == recovery || !fs::is_directory(slot.parent_path(), ec)) continue;
    // A running window's slot is its own; a claim taken here keeps a window
    // starting meanwhile out of it until its copies have moved.
    const auto claim = RecoveryClaim::take(slot);
    if (!claim || !claim->recorded()) continue;
    settle_interrupted_writes(slot, catalog);
    std::vector<fs::path> copies;
    if (fs::exists(slot, ec)) copies.push_back(slot);
    for (Dated& aside : listed(slot.parent_path(), [&](const fs::path& p) { return is_earlier_copy(slot, p); }))
      copies.push_back(std::move(aside.path));
    for (const fs::path& copy : copies)
      if (!set_aside(copy, recovery))
        say("could not gather " + copy.string() + ": " + std::string(std::strerror(errno)));
  }
}

}  // namespace

std::optional<fs::path> take_earlier_recovery(const fs::path& recovery, const session::ParameterCatalog& catalog,
                                              const std::optional<fs::path>& first_slot) {
  if (first_slot) gather_other_slots(recovery, *first_slot, catalog);
  settle_interrupted_writes(recovery, catalog);
  std::error_code ec;
  if (!fs::exists(recovery, ec)) {
    say_pruned(recovery, prune_earlier_copies(recovery, kKeptEarlierCopies));
    return waiting_recovery(recovery);
  }
  // Room for the copy about to join them.
  say_pruned(recovery, prune_earlier_copies(recovery, kKeptEarlierCopies - 1));
  if (set_aside(recovery, recovery)) return waiting_recovery(recovery);
  say("could not move the earlier run's copy aside: " + std::string(std::strerror(errno)));
  return recovery;
}

std::optional<fs::path> waiting_recovery(const fs::path& recovery) {
  if (recovery.empty()) return std::nullopt;
  std::optional<Dated> newest;
  for (Dated& copy : listed(recovery.parent_path(), [&](const fs::path& p) { return is_earlier_copy(recovery, p); }))
    if (!newest || copy.written > newest->written) newest = std::move(copy);
  if (!newest) return std::nullopt;
  return newest->path;
}

}  // namespace ov_model::recovery_writer

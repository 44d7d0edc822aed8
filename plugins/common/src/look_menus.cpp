/*
 * Builds the look menus from JSON files in the user's folder and the built-in tables, and saves
 * new user looks there. Both menus list user looks first and are built once, on first use, so
 * their indices stay fixed for the life of the process and a look saved later does not appear in
 * them. Saving goes through a temporary file that is flushed and then renamed over the target, so
 * a reader finds either the old look or the complete new one.
 */
#include "orvelune/plugin/look_menus.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "orvelune/look_json.h"
#include "orvelune/presets.h"
#include "orvelune/user_looks.h"

namespace orvelune {

namespace {

constexpr std::string_view kUserCategory = "My Looks";
constexpr std::string_view kUserSummary = "Your saved look.";

std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  // u8string yields char8_t text; copying it byte by byte gives the same UTF-8 in a plain string.
  return std::string(text.begin(), text.end());
}

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened reads as empty text, leaving it to the JSON parser to judge.
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string systemError(int error) { return std::generic_category().message(error); }

// Writes all of `text` to `fd`, then forces it to the disk.
bool writeDurably(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      // A signal may interrupt the call before anything is written; that is no error, so the same
      // bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked, so the loop goes on with the rest.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return ::fsync(fd) == 0;
}

// A new file "<target>.saving-<random>", made exclusively with the usual
// permissions of a new file; −1 when none could be made.
int createTemporary(const std::filesystem::path& target, std::string& path) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".saving-%08x%08x", random(), random());
    path = target.native() + suffix;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name that already exists is worth another random suffix. Other errors, such as a
    // missing permission, would repeat, so they end the loop at once.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Flushes the directory entry, since after a rename the new name may not yet be on the disk. This
// is best effort: the look is already in place, so failures are not reported.
void syncDirectory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::filesystem::path userLookPath(const std::filesystem::path& directory, std::string_view name) {
  std::string base(name);
  // Separators become dashes so that a name can't point into another folder: "a:b/c" gives
  // "a-b-c.json". Names that differ only in these characters share one file.
  std::replace_if(base.begin(), base.end(), [](char c) { return c == ':' || c == '/' || c == '\\'; }, '-');
  // Leading dots and spaces are dropped, so a name can't make a hidden file: "..warm" gives
  // "warm.json", and "..." has nothing left and becomes "Look.json".
  const std::size_t first = base.find_first_not_of(". ");
  base.erase(0, first == std::string::npos ? base.size() : first);
  if (base.empty()) base = "Look";
  base += ".json";
  return directory / base;
}

// A missing folder gives an empty list. A file that doesn't parse is skipped, and its path is
// added to problems when the caller passed a list.
std::vector<LookEntry> readUserLooks(const std::filesystem::path& directory, std::vector<std::string>* problems) {
  std::vector<LookEntry> entries;
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) return entries;
  std::filesystem::directory_iterator it(directory, error);
  // The error_code forms don't throw; a failure part way through ends the loop and keeps the looks
  // read so far.
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (path.extension() != ".json") continue;
    std::error_code statusError;
    if (!std::filesystem::is_regular_file(path, statusError)) continue;
    LookEntry entry;
    // The displayed name comes from the file name, so a look whose name was altered by
    // userLookPath shows the altered form.
    entry.name = utf8(path.stem());
    entry.category = kUserCategory;
    entry.summary = kUserSummary;
    entry.user = true;
    if (fromJson(readWhole(path), entry.parameters).ok()) {
      entries.push_back(std::move(entry));
    } else if (problems) {
      problems->push_back(utf8(path));
    }
  }
  // Directory order is unspecified, so sorting is what makes the menu the same from run to run.
  std::sort(entries.begin(), entries.end(),
            [](const LookEntry& a, const LookEntry& b) { return a.name < b.name; });
  return entries;
}

const std::vector<LookEntry>& lookMenu() {
  static const std::vector<LookEntry> menu = [] {
    std::vector<LookEntry> entries = readUserLooks(userLooksDirectory());
    for (const DisplayPreset& preset : displayPresets()) {
      entries.push_back({std::string(preset.name), std::string(preset.category), std::string(preset.summary),
                         false, parametersFor(preset)});
    }
    return entries;
  }();
  return menu;
}

const std::vector<LookEntry>& haldenLookMenu() {
  static const std::vector<LookEntry> menu = [] {
    std::vector<LookEntry> entries;
    for (const LookEntry& entry : lookMenu()) {
      if (entry.user) entries.push_back(entry);
    }
    const auto looks = haldenLooks();
    for (std::size_t i = 0; i < looks.size(); ++i) {
      entries.push_back({std::string(looks[i].name), std::string(looks[i].category), std::string(), false,
                         haldenLookParameters(static_cast<int>(i))});
    }
    return entries;
  }();
  return menu;
}

// Returns the first match, so in a menu that lists user looks first, one of those hides a built-in
// look of the same name.
std::int32_t indexOf(const std::vector<LookEntry>& entries, std::string_view name) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t haldenLookMenuIndex(const HaldenControls& controls) {
  // Stored settings mark a user look, the counterpart of haldenLookSettings, which leaves them
  // empty for built-in looks.
  const bool user = !controls.lookSettings.empty();
  std::string_view name = controls.lookName;
  if (!user) {
    const auto looks = haldenLooks();
    const bool builtIn = std::any_of(looks.begin(), looks.end(), [&](const HaldenLook& l) { return l.name == name; });
    // An unknown built-in name falls back to the stored index, clamped into the table: -3 picks
    // the first look. A user look has no such fallback and gives -1 when its file is gone.
    if (!builtIn) name = looks[static_cast<std::size_t>(std::clamp(controls.lookIndex, 0, kHaldenLookCount - 1))].name;
  }
  const std::vector<LookEntry>& menu = haldenLookMenu();
  for (std::size_t i = 0; i < menu.size(); ++i) {
    if (menu[i].user == user && menu[i].name == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::string haldenLookSettings(const LookEntry& entry) { return entry.user ? toJson(entry.parameters) : std::string(); }

Status saveUserLook(const std::filesystem::path& directory, std::string_view name, const CRTParameters& look) {
  if (directory.empty()) {
    return Status::failure("couldn't make the Looks folder: no home folder is known (set HOME or XDG_DATA_HOME)");
  }
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return Status::failure("couldn't make the Looks folder: " + error.message());

  const std::filesystem::path target = userLookPath(directory, name);
  // A temporary of our own beside the target: two processes saving the same
  // name never write into one file, and readers skip anything but ".json".
  std::string temporary;
  const int fd = createTemporary(target, temporary);
  if (fd < 0) return Status::failure("couldn't write " + utf8(target.native() + ".saving"));
  const bool written = writeDurably(fd, toJson(look));
  // close runs even after a failed write so that the descriptor isn't leaked, and its own result
  // counts because some file systems report write errors only then.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temporary.c_str());
    return Status::failure("couldn't write " + utf8(temporary));
  }
  // rename replaces an existing target in one step, which works because the temporary lies in the
  // same folder.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    // Kept before unlink, which may overwrite errno.
    const int renameError = errno;
    ::unlink(temporary.c_str());
    return Status::failure("couldn't save " + utf8(target) + ": " + systemError(renameError));
  }
  syncDirectory(directory);
  return Status::success();
}

}  // namespace orvelune

/*
 * Stores named lists of strings in one JSON document under the user's configuration folder. An
 * update opens and locks a side file, reads the document, lets the caller change one list and
 * swaps in a new file by rename. Plain reads take no lock, since the rename gives them either the
 * old document or the new one. Trouble while reading shows up as an empty list, trouble while
 * updating as false.
 */
#include "orvelune/plugin/plugin_defaults.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>

namespace orvelune::plugin {

namespace {

// A relative value counts as unset, so the result is either absolute or empty.
std::filesystem::path absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path passwordHome() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A missing user entry is reported as return value 0 with a null `found`, so both are tested.
  // The strings in `entry` point into `buffer`; the returned path copies the text before the
  // buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/') {
    return {};
  }
  return found->pw_dir;
}

nlohmann::json readDocument(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nlohmann::json::object();
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With exceptions switched off, broken text parses to a discarded value. That is not an object,
  // so it ends up as an empty document like a missing file does.
  nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  return document.is_object() ? document : nlohmann::json::object();
}

std::vector<std::string> textsOf(const nlohmann::json& document, const std::string& key) {
  std::vector<std::string> texts;
  const auto it = document.find(key);
  if (it == document.end() || !it->is_array()) return texts;
  for (const nlohmann::json& element : *it) {
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return texts;
}

// Writes `text` beside `path` and renames it into place.
bool replaceFile(const std::filesystem::path& path, const std::string& text) {
  std::random_device random;
  const std::string temporary = path.string() + ".saving-" + std::to_string(random());
  // O_EXCL refuses a name that already exists, so two writers cannot share one temporary file.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::string_view rest = text;
  bool ok = true;
  while (ok && !rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    // An interrupted write is repeated with `rest` unchanged; a short write drops just the part
    // that was taken.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // The data is flushed before the rename, so that a crash does not leave the final name on
  // unwritten contents.
  ok = ok && ::fsync(fd) == 0;
  // close() stands first in the expression so that it runs even when an earlier step failed.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

// Holds an exclusive lock on "<path>.lock" for its life.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path)
      : fd_(::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    // The lock sits on a side file because the rename puts a new file at `path`; a lock on the old
    // one would not hold back whoever opens the new one. Closing the descriptor releases it.
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

std::filesystem::path pluginDefaultsPath() {
  std::filesystem::path config = absoluteVariable("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::filesystem::path home = absoluteVariable("HOME");
    if (home.empty()) home = passwordHome();
    if (home.empty()) return {};
    config = home / ".config";
  }
  return config / "Orvelune" / "plugin.json";
}

std::vector<std::string> savedKeys(const std::string& key) {
  const std::filesystem::path path = pluginDefaultsPath();
  if (path.empty()) return {};
  return textsOf(readDocument(path), key);
}

bool updateSavedKeys(const std::string& key, const std::function<void(std::vector<std::string>&)>& change) {
  const std::filesystem::path path = pluginDefaultsPath();
  if (path.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return false;
  const FileLock lock(path);
  if (!lock.held()) return false;
  // Reading after the lock is taken keeps a change just saved by another process. Other keys of
  // the document are written back untouched.
  nlohmann::json document = readDocument(path);
  std::vector<std::string> list = textsOf(document, key);
  change(list);
  document[key] = list;
  return replaceFile(path, document.dump(2) + "\n");
}

// Moves `value` to the front without duplicates, then trims the end. With limit 3, putting b into
// {a, b, c} gives {b, a, c}, and then putting d gives {d, b, a}.
void putFirst(std::vector<std::string>& list, const std::string& value, std::size_t limit) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
  list.insert(list.begin(), value);
  if (list.size() > limit) list.resize(limit);
}

}  // namespace orvelune::plugin

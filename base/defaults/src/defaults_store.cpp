/*
 * Keeps a domain's members in memory and in step with its JSON file. suite finds the path and open
 * does the first read; after that get and set call refresh, which compares a stat stamp and reads
 * the file again only when it differs. Changes go into members_ and also into unsaved_, which is
 * laid over whatever a re-read brings and emptied only once save has written the file. Failures
 * after opening are reported to standard error, and the store carries on with the values in
 * memory.
 */
#include "ov_defaults/defaults_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ov_canonical_json/writer.h"
#include "ov_fs/atomic_write.h"

namespace ov_defaults {
namespace {

namespace fs = std::filesystem;
using ov_canonical_json::Value;

// Far more than every key together; a larger file is damaged.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

void diagnose(const std::string& message) { std::fprintf(stderr, "orvelune: preferences: %s\n", message.c_str()); }

// Tries XDG_CONFIG_HOME, then HOME, then the password database. A variable that is empty or holds
// a relative path is passed over as if unset, so the result does not depend on the working
// directory.
std::optional<fs::path> config_home() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return fs::path(xdg);
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return fs::path(home) / ".config";
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // A return of 0 with found still null means the user has no entry. pw_dir points into buffer, so
  // the path is built before buffer goes away.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return fs::path(found->pw_dir) / ".config";
  return std::nullopt;
}

// The domain names a file of its own: no folder part, nothing hidden.
bool plain_file_name(std::string_view domain) {
  // The leading-dot test also rules out "." and "..". A NUL would cut the path short once it is
  // passed on as a C string.
  return !domain.empty() && domain.front() != '.' && domain.find('/') == std::string_view::npos &&
         domain.find('\0') == std::string_view::npos;
}

// The distinction decides the file's fate in refresh: absent is a normal empty store, unreadable
// leaves the file alone, and damaged gets it moved aside.
enum class ReadStatus { ok, absent, unreadable, damaged };

struct FileRead {
  ReadStatus status = ReadStatus::ok;
  std::string bytes;
  std::string reason;
};

FileRead read_file(const fs::path& file) {
  // Non-blocking, so that a pipe put in the file's place cannot hang start-up.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Only ENOENT counts as absent; a denied permission, for example, must not look like a store
    // without settings.
    if (errno == ENOENT) return {ReadStatus::absent, {}, {}};
    return {ReadStatus::unreadable, {}, ov_fs::os_error_text(errno)};
  }
  FileRead result;
  struct stat info {};
  // Checks the opened descriptor, not the path, so the answer is about the very file that will be
  // read.
  if (::fstat(fd, &info) != 0) {
    result = {ReadStatus::unreadable, {}, ov_fs::os_error_text(errno)};
  } else if (!S_ISREG(info.st_mode)) {
    result = {ReadStatus::unreadable, {}, "not a regular file"};
  } else {
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = {ReadStatus::unreadable, {}, ov_fs::os_error_text(errno)};
        break;
      }
      if (n == 0) break;
      result.bytes.append(chunk, static_cast<std::size_t>(n));
      // Tested after each chunk, so memory use stays within the limit plus one chunk; a file of
      // exactly the limit is accepted. Assigning result drops the bytes read so far.
      if (result.bytes.size() > kMaxFileBytes) {
        result = {ReadStatus::damaged, {}, "larger than 16 MB"};
        break;
      }
    }
  }
  ::close(fd);
  return result;
}

// Renames a damaged file to a name of its own beside it, never replacing
// another file; empty when that fails.
std::optional<fs::path> move_aside(const fs::path& file) {
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &utc);
  // The first try has no number and the second ends in "-2", so several damaged files within one
  // second get separate names. After 100 taken names it gives up.
  for (int n = 1; n <= 100; ++n) {
    fs::path aside = file;
    aside += ".corrupt-" + std::string(when) + (n > 1 ? "-" + std::to_string(n) : "");
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    // link fails with EEXIST when the name is taken, which leads to the next number just as the
    // rename does.
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without no-replace renames: a hard link never replaces either.
      if (::link(file.c_str(), aside.c_str()) == 0) {
        ::unlink(file.c_str());
        return aside;
      }
      if (errno == EEXIST) continue;
    }
    diagnose("could not move " + file.string() + " aside: " + ov_fs::os_error_text(errno));
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

DefaultsStore::DefaultsStore(fs::path file) : file_(std::move(file)) {}

DefaultsStore::~DefaultsStore() {
  if (!unsaved_.empty()) save();
}

std::shared_ptr<DefaultsStore> DefaultsStore::suite(std::string_view domain) {
  if (!plain_file_name(domain)) {
    diagnose("the preference domain \"" + std::string(domain) + "\" is not a file name");
    return nullptr;
  }
  const auto home = config_home();
  if (!home) {
    diagnose("no configuration folder: neither XDG_CONFIG_HOME nor a home folder is known");
    return nullptr;
  }
  return open(*home / "quillfen" / (std::string(domain) + ".json"));
}

std::shared_ptr<DefaultsStore> DefaultsStore::open(fs::path file) {
  // The constructor is private, so make_shared cannot call it. When refresh fails, the store is
  // destroyed with unsaved_ empty, and its destructor writes nothing.
  std::shared_ptr<DefaultsStore> store(new DefaultsStore(std::move(file)));
  if (!store->refresh(true)) return nullptr;
  return store;
}

// With opening false this returns true on every path, which is why get and set ignore the result.
bool DefaultsStore::refresh(bool opening) {
  // The stamp is taken before the read. If the file changes in between, the stamp is older than
  // the contents and the next call reads again; taken afterwards, it could hide that change. A
  // failed stat leaves the stamp of an absent file.
  Stamp seen;
  if (struct stat info {}; ::stat(file_.c_str(), &info) == 0)
    seen = {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  if (stamp_ && *stamp_ == seen) return true;

  // Without this a re-read would lose changes whose save failed. An entry without a value is a
  // pending removal, so it erases the member the file still has.
  const auto reapply_unsaved = [&] {
    for (const auto& [name, stored] : unsaved_) {
      if (stored) members_.insert_or_assign(name, *stored);
      else if (auto at = members_.find(name); at != members_.end()) members_.erase(at);
    }
  };

  FileRead read = read_file(file_);
  std::optional<Value> document;
  // A file of zero bytes fails to parse and so counts as damaged, as does valid JSON whose top
  // level is an array or a scalar.
  if (read.status == ReadStatus::ok) {
    document = parse_json(read.bytes, read.reason);
    if (document && document->kind() != Value::Kind::object) {
      document.reset();
      read.reason = "not a JSON object";
    }
    if (!document) read.status = ReadStatus::damaged;
  }

  switch (read.status) {
    case ReadStatus::ok:
      members_ = std::move(document->as_object());
      reapply_unsaved();
      stamp_ = seen;
      return true;
    case ReadStatus::absent:
      // Values last read from the file go away with it; only unsaved changes stay.
      members_.clear();
      reapply_unsaved();
      stamp_ = Stamp{};
      return true;
    case ReadStatus::unreadable:
      diagnose("cannot read " + file_.string() + ": " + read.reason);
      if (opening) return false;
      stamp_ = seen;  // keep the values in memory; say it once per change
      return true;
    case ReadStatus::damaged:
      break;
  }

  // A damaged file is never overwritten: it is kept beside under a name of
  // its own, and the store goes on without it.
  const auto aside = move_aside(file_);
  if (!aside) {
    diagnose(file_.string() + " is damaged (" + read.reason + ") and was left in place");
    // While running, the values in memory stay, and the stamp keeps the same file from being tried
    // and reported again on every get.
    if (opening) return false;
    stamp_ = seen;
    return true;
  }
  if (opening) {
    diagnose(file_.string() + " is damaged (" + read.reason + "); it was kept as " + aside->string() +
             " and the preferences start from their defaults");
    members_.clear();
    stamp_ = Stamp{};
    return true;
  }
  diagnose(file_.string() + " is damaged (" + read.reason + "); it was kept as " + aside->string() +
           " and the current preferences were saved again");
  stamp_ = Stamp{};
  // Marks every member as unsaved, not just recent changes. If the save below fails, the next
  // re-read finds no file and clears members_, and these entries bring the values back.
  for (const auto& [name, stored] : members_) unsaved_.insert_or_assign(name, stored);
  save();
  return true;
}

std::optional<Value> DefaultsStore::get(std::string_view name) {
  refresh(false);
  const auto member = members_.find(name);
  if (member == members_.end()) return std::nullopt;
  return member->second;
}

void DefaultsStore::set(std::string_view name, std::optional<Value> stored) {
  refresh(false);
  const auto member = members_.find(name);
  // Removing a name that is not there needs no write, unless an earlier save failed: then the call
  // goes on and tries again.
  if (!stored && member == members_.end() && unsaved_.empty()) return;
  // Copied here, because the line recording the change in unsaved_ moves stored away. That record
  // comes before save, so a failed write leaves it pending.
  if (stored) members_.insert_or_assign(std::string(name), *stored);
  else if (member != members_.end()) members_.erase(member);
  unsaved_.insert_or_assign(std::string(name), std::move(stored));
  save();
}

void DefaultsStore::save() {
  // The preferences name the user's media and folders: only the user reads them.
  if (auto made = ov_fs::create_private_folders(file_.parent_path()); !made) {
    diagnose("could not save " + file_.string() + ": " + made.error().text);
    return;
  }
  // Writes the whole object, so members that others put in the file and refresh picked up are
  // kept.
  const std::string text = ov_canonical_json::to_text(Value(members_)) + "\n";
  if (auto written = ov_fs::atomic_write(file_, text, ov_fs::Access::owner_only); !written) {
    // The values stay in memory and the next change tries again.
    diagnose("could not save " + file_.string() + ": " + written.error().text);
    return;
  }
  // Reached only after a successful write; the early returns above leave unsaved_ and the stamp as
  // they were. The new stamp stops the next refresh from reading back what was just written, and
  // if this stat fails the old one stays and the file is simply compared again.
  unsaved_.clear();
  if (struct stat info {}; ::stat(file_.c_str(), &info) == 0)
    stamp_ = Stamp{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

}  // namespace ov_defaults

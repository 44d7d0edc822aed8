// The user defaults of this system: one JSON object per domain in
// $XDG_CONFIG_HOME/quillfen/<domain>.json, replaced atomically on every
// change and read again whenever it changed on disk. The application's
// preferences are typed on top of it; the engine keeps the few settings it
// remembers in the same file, under the preference's own name.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ov_canonical_json/value.h"

namespace ov_defaults {

class DefaultsStore {
 public:
  // The store of a domain (an application identifier). Empty when no
  // configuration folder can be found, the domain is not a plain file name,
  // or the file exists but cannot be read; the reason goes to standard error.
  static std::shared_ptr<DefaultsStore> suite(std::string_view domain);
  // The store kept in `file`.
  static std::shared_ptr<DefaultsStore> open(std::filesystem::path file);
  // Makes a last attempt to save changes an earlier save could not write.
  ~DefaultsStore();

  // The member stored under `name`, read again first when the file changed.
  std::optional<ov_canonical_json::Value> get(std::string_view name);
  // Stores the member (an empty value removes it) and saves the file. A
  // failed save is reported and the value kept in memory; the next change
  // tries again.
  void set(std::string_view name, std::optional<ov_canonical_json::Value> value);

  const std::filesystem::path& file() const { return file_; }

 private:
  // What identifies one version of the file on disk.
  struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const Stamp& o) const {
      return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
             modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
  };

  explicit DefaultsStore(std::filesystem::path file);
  // Reads the file again when it changed. At opening, a file that cannot be
  // read fails the store; later the values in memory are kept.
  bool refresh(bool opening);
  void save();

  std::filesystem::path file_;
  std::optional<Stamp> stamp_;  // empty until the file was first looked at
  // The file's members as last read, with this store's changes applied.
  ov_canonical_json::Object members_;
  // Changes not yet on disk (empty value: removed); they survive a re-read.
  std::map<std::string, std::optional<ov_canonical_json::Value>, std::less<>> unsaved_;
};

// A JSON document as a value tree; numbers are parsed without the C locale,
// a repeated member replaces the earlier one. Empty on malformed text, with
// the reason in `error`.
std::optional<ov_canonical_json::Value> parse_json(std::string_view text, std::string& error);

}  // namespace ov_defaults

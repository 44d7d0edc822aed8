// The preference store of this system: one JSON file per domain,
// $XDG_CONFIG_HOME/quillfen/<domain>.json, replaced atomically on every
// change and read again whenever it changed on disk. Launch overrides live
// in memory on top of it and are never written.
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
#include "ov_prefs/prefs.h"

namespace ov_prefs {

class NativePrefs final : public Prefs {
 public:
  // Text values (a "-mcpPort 9000" launch option gives "9000"), converted as
  // stored text is when read.
  using Overrides = std::map<Key, std::string>;

  // The store of a preference domain (the application's production
  // identifier, whatever build is running). Empty when no configuration
  // folder can be found, the domain is not a plain file name, or the file
  // exists but cannot be read; the reason goes to standard error.
  static std::shared_ptr<NativePrefs> suite(std::string_view domain, Overrides overrides = {});
  // The store kept in `file`.
  static std::shared_ptr<NativePrefs> open(std::filesystem::path file, Overrides overrides = {});
  // Makes a last attempt to save changes an earlier save could not write.
  ~NativePrefs() override;

  ov_core::Result<std::optional<PrefValue>, PrefError> get(Key key) override;
  ov_core::Result<void, PrefError> set(Key key, PrefValue value) override;
  ov_core::Result<void, PrefError> remove(Key key) override;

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

  NativePrefs(std::filesystem::path file, Overrides overrides);
  // Reads the file again when it changed. At opening, a file that cannot be
  // read fails the store; later the values in memory are kept.
  bool refresh(bool opening);
  void change(std::string_view name, std::optional<ov_canonical_json::Value> stored);
  void save();

  std::filesystem::path file_;
  Overrides overrides_;
  std::optional<Stamp> stamp_;  // empty until the file was first looked at
  // The file's members as last read, with this store's changes applied.
  ov_canonical_json::Object members_;
  // Changes not yet on disk (empty value: removed); they survive a re-read.
  std::map<std::string, std::optional<ov_canonical_json::Value>, std::less<>> unsaved_;
};

}  // namespace ov_prefs

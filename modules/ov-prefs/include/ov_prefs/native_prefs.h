// The preference store of this system: the keys' typed values in the user
// defaults file of a domain ($XDG_CONFIG_HOME/quillfen/<domain>.json). Launch
// overrides live in memory on top of it and are never written.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ov_prefs/prefs.h"

namespace ov_defaults {
class DefaultsStore;
}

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
  ~NativePrefs() override;

  ov_core::Result<std::optional<PrefValue>, PrefError> get(Key key) override;
  ov_core::Result<void, PrefError> set(Key key, PrefValue value) override;
  ov_core::Result<void, PrefError> remove(Key key) override;

  const std::filesystem::path& file() const;

 private:
  NativePrefs(std::shared_ptr<ov_defaults::DefaultsStore> store, Overrides overrides);
  static std::shared_ptr<NativePrefs> over(std::shared_ptr<ov_defaults::DefaultsStore> store, Overrides overrides);

  std::shared_ptr<ov_defaults::DefaultsStore> store_;
  Overrides overrides_;
};

}  // namespace ov_prefs

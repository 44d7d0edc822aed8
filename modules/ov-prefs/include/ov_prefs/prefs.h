// The preference store interface. Every part of the application reads and
// writes preferences through it, by Key; it is used on the UI thread only.
#pragma once

#include <optional>

#include "ov_core/result.h"
#include "ov_prefs/key.h"
#include "ov_prefs/value.h"

namespace ov_prefs {

class Prefs {
 public:
  virtual ~Prefs() = default;

  // Nothing stored gives an empty result, not an error; a stored value that
  // cannot be read as the key's type gives the key's wrong-type error.
  virtual ov_core::Result<std::optional<PrefValue>, PrefError> get(Key key) = 0;
  // A value of another type than the key's is refused and nothing is written.
  virtual ov_core::Result<void, PrefError> set(Key key, PrefValue value) = 0;
  // Always succeeds, also when nothing is stored.
  virtual ov_core::Result<void, PrefError> remove(Key key) = 0;
};

// What readers use when the store holds nothing for the key; empty where the
// reader decides (that includes inspectorCollapsedFamilies, whose default
// comes from the engine's schema, and the keys that follow the system).
std::optional<PrefValue> default_value(Key key);

// The stored value, or the default when nothing readable is stored: an
// unreadable value counts as absent.
std::optional<PrefValue> value_or_default(Prefs& prefs, Key key);

}  // namespace ov_prefs

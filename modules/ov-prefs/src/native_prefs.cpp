/*
 * Puts typed preferences on top of an untyped store of JSON values. Reading looks at the launch
 * overrides first, then at the store, and converts what it finds to the key's type; writing checks
 * the type, converts to the stored form and goes to the store alone. An object exists only with a
 * working store behind it, so the members use it without a null check.
 */
#include "ov_prefs/native_prefs.h"

#include "ov_defaults/defaults_store.h"
#include "stored_form.h"

namespace ov_prefs {

using ov_canonical_json::Value;

NativePrefs::NativePrefs(std::shared_ptr<ov_defaults::DefaultsStore> store, Overrides overrides)
    : store_(std::move(store)), overrides_(std::move(overrides)) {}

NativePrefs::~NativePrefs() = default;

// Both factories end here, so a store that could not be opened becomes a null result in one place.
// Plain new is needed because make_shared cannot reach the private constructor.
std::shared_ptr<NativePrefs> NativePrefs::over(std::shared_ptr<ov_defaults::DefaultsStore> store,
                                               Overrides overrides) {
  if (!store) return nullptr;
  return std::shared_ptr<NativePrefs>(new NativePrefs(std::move(store), std::move(overrides)));
}

std::shared_ptr<NativePrefs> NativePrefs::suite(std::string_view domain, Overrides overrides) {
  return over(ov_defaults::DefaultsStore::suite(domain), std::move(overrides));
}

std::shared_ptr<NativePrefs> NativePrefs::open(std::filesystem::path file, Overrides overrides) {
  return over(ov_defaults::DefaultsStore::open(std::move(file)), std::move(overrides));
}

const std::filesystem::path& NativePrefs::file() const { return store_->file(); }

ov_core::Result<std::optional<PrefValue>, PrefError> NativePrefs::get(Key key) {
  const auto over = overrides_.find(key);
  // An override becomes a string value and takes the same conversion as stored text: "9000" for
  // mcpPort reads as 9000. For a StringArray, Data or IntegerMap key it gives the wrong-type
  // error, as those accept no text.
  const std::optional<Value> stored = over != overrides_.end() ? Value(over->second) : store_->get(name(key));
  if (!stored) return std::optional<PrefValue>();
  auto value = detail::read_as(key, *stored);
  if (!value) return ov_core::err(value.error());
  return std::make_optional(std::move(value).value());
}

ov_core::Result<void, PrefError> NativePrefs::set(Key key, PrefValue value) {
  // Checked before the store is touched, so a refused value leaves the file as it was.
  if (value.type() != pref_type(key)) return ov_core::err(PrefError::wrong_type(key));
  // An override for the key stays in force: get keeps returning it after this write.
  store_->set(name(key), detail::stored_form(value));
  return {};
}

ov_core::Result<void, PrefError> NativePrefs::remove(Key key) {
  // An empty optional tells the store to drop the member.
  store_->set(name(key), std::nullopt);
  return {};
}

}  // namespace ov_prefs

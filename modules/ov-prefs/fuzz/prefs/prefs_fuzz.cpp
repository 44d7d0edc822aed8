// Fuzz target of the preference file: the user defaults reader and the typed
// reading of every key. Whatever reads must be written in a form that reads
// back (and, once saved, saves unchanged), and a value read as a key's type
// must keep its type and survive its stored form.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ov_canonical_json/writer.h"
#include "ov_defaults/defaults_store.h"
#include "ov_prefs/key.h"
#include "stored_form.h"

namespace {

using ov_canonical_json::Value;

void require(bool condition) {
  if (!condition) std::abort();
}

bool is_nan(const ov_prefs::PrefValue& value) {
  const double* number = value.get_if<double>();
  return number != nullptr && std::isnan(*number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto document = ov_defaults::parse_json(text, error);
  if (!document) {
    require(!error.empty());
    return 0;
  }
  // The first save may settle a spelling ("-0.0" is written "-0", which reads
  // as the integer 0); from then on a save writes what it read.
  std::string again_error;
  const auto saved = ov_defaults::parse_json(ov_canonical_json::to_text(*document), again_error);
  require(saved.has_value());
  const std::string written = ov_canonical_json::to_text(*saved);
  const auto again = ov_defaults::parse_json(written, again_error);
  require(again && ov_canonical_json::to_text(*again) == written);

  if (document->kind() != Value::Kind::object) return 0;
  for (std::size_t i = 0; i < ov_prefs::kKeyCount; ++i) {
    const auto key = static_cast<ov_prefs::Key>(i);
    const auto member = document->as_object().find(ov_prefs::name(key));
    if (member == document->as_object().end()) continue;
    const auto value = ov_prefs::detail::read_as(key, member->second);
    if (!value) {
      require(value.error().is_wrong_type());
      continue;
    }
    require(value->type() == ov_prefs::pref_type(key));
    const auto stored = ov_prefs::detail::read_as(key, ov_prefs::detail::stored_form(*value));
    require(stored && (*stored == *value || (is_nan(*stored) && is_nan(*value))));
  }
  return 0;
}

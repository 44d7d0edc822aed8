// Reading a session file and producing a session document's bytes.
#include "ov_canonical_json/writer.h"
#include "ov_fs/read_file.h"
#include "ov_model/session/serialize.h"
#include "ov_model/session/session.h"

namespace ov_model::session {

// The size is checked before parsing, so oversized input costs no parsing work. The parsed session
// is returned only after it passes validation against the catalog.
ov_core::Result<Session, Problem> Session::decode(std::string_view bytes, const ParameterCatalog& catalog) {
  if (bytes.size() > kMaxSessionBytes) return ov_core::err(Problem::too_large());
  auto parsed = from_json_slice(bytes);
  if (!parsed) {
    const std::string text = parsed.error().text();
    // The kind of failure is told from the start of the parser's message, so rewording "missing
    // field" there would turn these errors into wrong_format.
    const bool missing = text.size() >= 13 && text.starts_with("missing field");
    return ov_core::err(missing ? Problem::missing() : Problem::wrong_format());
  }
  if (auto valid = parsed->validate(catalog); !valid) return ov_core::err(valid.error());
  return std::move(parsed).value();
}

ov_core::Result<Session, Problem> Session::read(const std::filesystem::path& path, const ParameterCatalog& catalog) {
  // The reader gets the same size limit, and its TooLarge answer maps to the same problem that
  // decode gives.
  auto bytes = ov_fs::read_regular_file(path, kMaxSessionBytes);
  if (!bytes) {
    const ov_fs::ReadError& error = bytes.error();
    if (error.kind == ov_fs::ReadError::Kind::TooLarge) return ov_core::err(Problem::too_large());
    return ov_core::err(Problem::io(error.error.text));
  }
  return decode(*bytes, catalog);
}

// Validates before serializing and applies decode's size limit to the result, so text too large to
// open again is not returned.
ov_core::Result<std::string, Problem> Session::data(const ParameterCatalog& catalog) const {
  if (auto valid = validate(catalog); !valid) return ov_core::err(valid.error());
  std::string bytes = ov_canonical_json::to_text(serialize(*this));
  if (bytes.size() > kMaxSessionBytes) return ov_core::err(Problem::too_large());
  return bytes;
}

}  // namespace ov_model::session

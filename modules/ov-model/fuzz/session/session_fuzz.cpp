// Fuzz target of the session reader. Every input must be read or refused
// without a crash, and whatever reads must come back unchanged through the
// canonical writer; a valid session must also keep its bytes through
// Session::data and decode.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ov_canonical_json/writer.h"
#include "ov_model/session/serialize.h"
#include "session_fixtures.h"

using namespace ov_model::session;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto& catalog = testing::catalog();

  const auto read = Session::from_json_slice(bytes);
  const auto decoded = Session::decode(bytes, catalog);
  if (!read) {
    require(!decoded);
    const bool missing = read.error().text().starts_with("missing field");
    require(decoded.error() == (missing ? Problem::missing() : Problem::wrong_format()));
    return 0;
  }

  // Read numbers are always finite, so the tree holds no null in their place.
  const std::string text = ov_canonical_json::to_text(serialize(*read));
  const auto reread = Session::from_json_slice(text);
  require(reread && *reread == *read);
  require(ov_canonical_json::to_text(serialize(*reread)) == text);

  if (!decoded) return 0;
  const auto first = decoded->data(catalog);
  if (!first) {
    require(first.error() == Problem::too_large());
    return 0;
  }
  require(*first == text);
  const auto again = Session::decode(*first, catalog);
  require(again && *again == *decoded);
  return 0;
}

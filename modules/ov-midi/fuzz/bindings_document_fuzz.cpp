// Fuzz target of the bindings document reader. Every input must be read or
// refused without a crash; a refusal says where it stopped, and whatever
// reads must come back unchanged through the writer.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ov_midi/bindings_document.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = ov_midi::binding::read_document(text);
  if (!read) {
    require(read.error().line >= 1 && read.error().column >= 1);
    return 0;
  }
  const std::string written = ov_midi::binding::write_document(*read);
  const auto again = ov_midi::binding::read_document(written);
  require(again && *again == *read);
  require(ov_midi::binding::write_document(*again) == written);
  return 0;
}

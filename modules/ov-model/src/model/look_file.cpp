#include "look_file.h"

#include "ov_core/utf8.h"
#include "ov_fs/read_file.h"

namespace ov_model::model {

ov_core::Result<std::string, std::string> read_look_file(const std::filesystem::path& path) {
  auto bytes = ov_fs::read_regular_file(path, kMaxLookFileBytes);
  if (!bytes) {
    if (bytes.error().kind == ov_fs::ReadError::Kind::TooLarge)
      return ov_core::err(std::string("the file is larger than 4 MB, too large for a look"));
    return ov_core::err(bytes.error().error.text);
  }
  if (!ov_core::utf8::is_valid(*bytes)) return ov_core::err(std::string("the file is not UTF-8 text"));
  return std::move(bytes).value();
}

}  // namespace ov_model::model

// One document, read whole: the value, then only white space.
#pragma once

#include <string>
#include <string_view>

#include "ov_core/json/reader.h"
#include "ov_core/result.h"

namespace ov_host::media {

template <class Read>
auto read_document(std::string_view text, Read read) -> ov_core::Result<decltype(read(std::declval<ov_core::json::JsonReader&>())), std::string> {
  try {
    ov_core::json::JsonReader in(text);
    auto value = read(in);
    in.expect_end();
    return value;
  } catch (const ov_core::json::ReadFailure& failure) {
    return ov_core::err(failure.error.text());
  }
}

}  // namespace ov_host::media

// Reading a document the interface hands out, and freeing its string.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host_fixture.h"
#include "orvelune/ov_capi.h"

namespace orvelune::capi::testing {

inline nlohmann::json document(ov_string text) {
  EXPECT_NE(text.data, nullptr) << lastError();
  if (text.data == nullptr) return nullptr;
  auto parsed = nlohmann::json::parse(std::string(text.data, text.length));
  ov_string_free(text);
  return parsed;
}

}  // namespace orvelune::capi::testing

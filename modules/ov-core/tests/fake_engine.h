// An engine for the core service's tests: it answers like the real engine
// unless a test changes one of its answers, and it tracks every text it
// hands out so that a test can prove each was released exactly once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ov_core/engine_api.h"

namespace ov_core::test_support {

struct FakeEngine {
  std::uint32_t version = OV_CAPI_VERSION;
  std::uint64_t count = OV_PARAM_COUNT;
  // Edits a descriptor after the real engine filled it.
  std::function<void(std::uint64_t index, ov_param_desc& desc)> edit_descriptor;
  // Replaces a document's text; nullopt keeps the real engine's.
  std::optional<std::string> presets;
  std::optional<std::string> schema;
  std::optional<std::string> look_json;
  // Makes the named call fail with this message.
  std::optional<std::string> fail_presets;
  std::optional<std::string> fail_schema;
  std::optional<std::string> fail_descriptor;

  // Texts handed out and not yet released.
  int outstanding = 0;
  int released = 0;

  EngineApi api() const;
};

// The engine the table's functions consult; one at a time.
class UseFake {
 public:
  explicit UseFake(FakeEngine& engine);
  ~UseFake();
};

}  // namespace ov_core::test_support

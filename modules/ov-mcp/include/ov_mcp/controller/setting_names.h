// The names a setting answers to, in tables built once: a lookup costs a few
// hashes instead of walks of every parameter building texts, so that a call
// naming thousands of settings does not hold the interface thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ov_host/core.h"

namespace ov_mcp::controller {

class SettingNames {
 public:
  explicit SettingNames(const ov_host::core::Core& core);

  // A key, a key in other letter case, or a label (alone or as
  // "{group}: {label}") that only one setting has; the text trimmed first.
  std::optional<ov_host::core::ParamId> resolve(std::string_view text) const;
  // "Unknown setting \"{text}\"" with up to six keys that contain the text.
  std::string suggest(std::string_view text) const;

 private:
  struct Words {
    std::string key;
    std::string lower_key;
    std::string lower_label;
  };
  std::unordered_map<std::string, ov_host::core::ParamId> keys_;
  std::unordered_map<std::string, ov_host::core::ParamId> folded_keys_;  // the first of each
  // None where several settings share the label.
  std::unordered_map<std::string, std::optional<ov_host::core::ParamId>> folded_labels_;
  std::vector<Words> words_;  // in table order
};

// The tables of `core`, built on its first use and again only for a core
// whose settings read otherwise.
std::shared_ptr<const SettingNames> setting_names(const ov_host::core::Core& core);

}  // namespace ov_mcp::controller

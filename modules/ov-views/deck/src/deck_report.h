// One line on the error stream for the deck's failures that have no caller
// to tell: "orvelune: <topic>: <message>".
#pragma once

#include <cstdio>
#include <string_view>

namespace ov_views::shell::deck_detail {

inline void report(std::string_view topic, std::string_view message) {
  std::fprintf(stderr, "orvelune: %.*s: %.*s\n", int(topic.size()), topic.data(), int(message.size()), message.data());
}

}  // namespace ov_views::shell::deck_detail

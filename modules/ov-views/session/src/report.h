// One line on the error stream: "orvelune: <topic>: <message>".
#pragma once

#include <cstdio>
#include <string>

namespace ov_views::shell::session_ui::detail {

inline void report(const char* topic, const std::string& message) {
  std::fprintf(stderr, "orvelune: %s: %s\n", topic, message.c_str());
}

}  // namespace ov_views::shell::session_ui::detail

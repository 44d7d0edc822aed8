// Recorded control lanes and sound hits as a session stores them.
#pragma once

#include <string>
#include <vector>

namespace ov_model::session {

struct Point {
  double time = 0;
  double value = 0;

  bool operator==(const Point&) const = default;
};

struct Lane {
  std::string kind;  // "parameter", "macro" or "glitch"
  std::string key;
  std::vector<std::vector<Point>> passes;

  bool operator==(const Lane&) const = default;
};

struct Hit {
  std::string key;  // a trigger-time parameter
  double time = 0;

  bool operator==(const Hit&) const = default;
};

}  // namespace ov_model::session

#pragma once

#include <QAccessible>
#include <QString>
#include <ostream>
#include <vector>

class QWidget;

namespace ov_ui_testing {

struct Spoken {
  QAccessible::Role role;
  QString name;
  bool operator==(const Spoken&) const = default;
};

inline void PrintTo(const Spoken& s, std::ostream* out) { *out << int(s.role) << " \"" << s.name.toStdString() << "\""; }

// What a screen reader reads under `root`, in its order: each element of one
// of `roles` with its name, the rest walked through.
std::vector<Spoken> spoken(QWidget* root, const std::vector<QAccessible::Role>& roles);

}  // namespace ov_ui_testing

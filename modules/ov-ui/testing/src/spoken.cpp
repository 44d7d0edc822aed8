/*
 * Lists the role and name of the accessible nodes under a widget that have one of the wanted
 * roles, depth first and parents before children.
 */
#include "ov_ui_testing/spoken.h"

#include <QWidget>
#include <algorithm>

namespace ov_ui_testing {

namespace {

void walk(QAccessibleInterface* at, const std::vector<QAccessible::Role>& roles, std::vector<Spoken>& out) {
  // An invisible node hides its whole subtree; a missing root gives an empty list.
  if (!at || !at->isValid() || at->state().invisible) return;
  if (std::find(roles.begin(), roles.end(), at->role()) != roles.end())
    out.push_back({at->role(), at->text(QAccessible::Name)});
  for (int i = 0; i < at->childCount(); ++i) walk(at->child(i), roles, out);
}

}  // namespace

std::vector<Spoken> spoken(QWidget* root, const std::vector<QAccessible::Role>& roles) {
  std::vector<Spoken> out;
  walk(QAccessible::queryAccessibleInterface(root), roles, out);
  return out;
}

}  // namespace ov_ui_testing

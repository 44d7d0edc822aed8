// The UI dump: the accessibility trees of every shown window as JSON, for
// the command line's dump options, the kit gallery and tests. Each node has
// "id" (the element id, "" when none), "role", "name", "value",
// "description", "states", "range" (null or value, min, max, step), when
// set "position" (index, size) and "active_descendant" (an id), "rect"
// (in the window's coordinates; a window's own is its frame on screen),
// "actions" and "children".
#pragma once

#include <filesystem>
#include <string>

#include "ov_core/result.h"

class QAccessibleInterface;
class QWidget;

namespace ov_ui {

// A node's role as the dump writes it: a described control's own role, else
// Qt's ("button", "group" …); a top-level that Qt calls a plain client is a
// window.
std::string dump_role(QAccessibleInterface& node, bool is_window);

// {"windows": [...]}, windows ordered by title, then id.
std::string ui_dump();
// One window's tree.
std::string ui_dump(QWidget* window);
// Writes ui_dump() to `path`, atomically; the message names the path.
ov_core::Result<void, std::string> write_ui_dump(const std::filesystem::path& path);

}  // namespace ov_ui

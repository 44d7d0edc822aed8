// The capture behind the deck's interface dumps: the accessibility tree of a
// deck window as assistive technology reads it, one node per element with
// its role, label, value, frame and children, and the readable texts of such
// a tree with their boxes. Frames are in points from the top-left corner of
// the window's interface view, y down. UI thread only.
#pragma once

#include <QRectF>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "ov_core/result.h"

class QAccessibleInterface;
class QWidget;

namespace ov_views::accessibility {

using Json = nlohmann::ordered_json;

// The window's tree: its top-level element, frames relative to `view`, the
// view the interface is drawn into. Fails when the view's window has not
// been made on the screen.
ov_core::Result<Json, std::string> capture(QWidget* view);

namespace capture_detail {
// One element and, depth first, what it shows beneath it; `view_origin`:
// the view's top-left corner on the screen. The walk gives up below
// kMaxDepth and does not enter an element twice, so that a tree that leads
// back into itself cannot end the dump.
inline constexpr int kMaxDepth = 256;
Json collect(QAccessibleInterface& element, QPointF view_origin);
// The element's label: its name, else its window title; null without either.
Json label(QAccessibleInterface& element);
// Its value as text (a number in decimal); null when it has none.
Json value(QAccessibleInterface& element);
}  // namespace capture_detail

// A frame as four numbers, each null when not finite; single precision
// written as its shortest decimal.
Json frame_json(const QRectF& frame);

// Appends {"text", "frame"} for the non-empty label and then the non-empty
// value of `node` when it has a frame, then does the same for its children
// in order.
void text_nodes(const Json& node, Json& out);

}  // namespace ov_views::accessibility

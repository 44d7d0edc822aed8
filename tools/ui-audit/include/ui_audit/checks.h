// The interface audit's checks over one moment of the running program: the
// widget walk its test hook writes (boxes, texts, colours, type sizes, in
// global logical pixels) and the screen's pixels at that moment.
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ui_audit {

using Json = nlohmann::ordered_json;

struct Finding {
  // "contrast", "clipped", "shortened", "overlap", "outside", "hidden",
  // "finish", "highlight", "legend" or "tip".
  std::string kind;
  std::string window;
  std::string id;
  std::string text;
  std::string detail;
};

// WCAG 2.2's relative luminance and contrast ratio (1 to 21).
double luminance(QRgb color);
double contrast(QRgb a, QRgb b);

// The contrast text needs: 3:1 from 18 px, or 14 px bold, else 4.5:1.
double required_contrast(double px, bool bold);

// A box as the hook writes it, [x, y, width, height]; empty when it is not
// one.
QRect rect_of(const Json& value);

// A contrast ratio as the findings tell it: "4.50:1".
std::string ratio_text(double value);

// Every finding of the dump (its windows listed bottom to top) over
// `screen`: text under its required contrast against the pixels behind it
// (disabled controls exempt), text wider than its box without an ellipsis
// or shortened with one where its row has room for it whole, interactive
// elements that overlap, text, controls, popovers and menus cut by their
// window or container or lying over the menu bar, a popover's ink on a
// ground of the other finish, a menu row lit away from the pointer before
// any key, a legend shown without its control, the toolkit's stock tooltip,
// text a view above hides and a dialog to answer under another window.
std::vector<Finding> audit(const Json& dump, const QImage& screen);

// One line a finding: kind, window, element id, the text quoted, detail.
std::string format(const Finding& finding);

}  // namespace ui_audit

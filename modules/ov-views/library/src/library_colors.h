// The library's text colours on the silver and the black finish.
#pragma once

#include <QColor>

#include "ov_ui/deck/paint.h"

namespace ov_views::shell::library {

struct Colors {
  QColor primary;    // the browse title, the selected row, the browse glyph
  QColor secondary;  // the search hint, "PREVIEWS", unselected rows
  QColor heading;    // "COLLECTIONS", "USE CASE"
  QColor problem;    // the thumbnail error line
};

inline Colors library_colors(bool dark) {
  using ov_ui::deck::paint::hsla;
  if (dark)
    return {hsla(0.1333, 0.102, 0.8775), hsla(0.125, 0.0294, 0.66), hsla(0.1667, 0.0123, 0.595),
            hsla(0.0079, 1, 0.58)};
  return {hsla(0.0833, 0.04, 0.125), hsla(0.0833, 0.0385, 0.26), hsla(0.1, 0.0505, 0.2475), hsla(0.0079, 1, 0.58)};
}

}  // namespace ov_views::shell::library

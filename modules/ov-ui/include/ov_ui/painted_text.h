// Text a view paints itself, which no widget of its own holds (an editor's
// line, a lane's hint). Test builds' interface audit listens for it, to read
// its box and colour as it reads a label's; elsewhere nothing listens, and a
// view that tells costs one test of a pointer per paint.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

class QWidget;

namespace ov_ui {

struct PaintedText {
  QString text;   // as drawn, an ellipsis included
  QRectF box;     // where it is drawn, in the widget's coordinates
  QColor color;   // as drawn, its alpha included
  double px = 0;  // the type size
  bool bold = false;
  bool wider = false;  // cut at the end of its box without an ellipsis
};

// Called with every text `widget` drew in one paint, replacing what it drew
// before.
using PaintedTextListener = void (*)(const QWidget& widget, std::vector<PaintedText> texts);

inline PaintedTextListener painted_text_listener = nullptr;

// True when someone listens: a view builds its list only then.
inline bool painted_text_heard() { return painted_text_listener != nullptr; }

inline void tell_painted_text(const QWidget& widget, std::vector<PaintedText> texts) {
  if (painted_text_listener) painted_text_listener(widget, std::move(texts));
}

}  // namespace ov_ui

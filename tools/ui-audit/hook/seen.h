// What a person sees and reaches at a point of a window: which widget lies
// on top there, and whether the pointer passes through it to what is under.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

namespace ui_audit {

// The object's own class: most painted widgets declare no meta-object, so
// Qt's class name would say QWidget for them.
inline std::string class_of(const QObject& o) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(o).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(o).name();
  std::free(name);
  return out;
}

inline QRect global_rect(const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); }

// A bare container, which draws nothing of its own.
inline bool plain(const QWidget& w) { return typeid(w) == typeid(QWidget); }

inline bool paints(const QWidget& w) {
  if (!plain(w)) return true;
  return w.autoFillBackground() || w.testAttribute(Qt::WA_StyledBackground);
}

// The widget a person sees at `point` (global): the topmost one that paints
// there, looking into children before their parent. A widget with a mask is
// there only within it: it neither paints nor takes the pointer outside.
inline const QWidget* seen_at(const QWidget& w, QPoint point) {
  const QList<QObject*>& children = w.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* child = qobject_cast<QWidget*>(*it);
    if (!child || child->isWindow() || !child->isVisible() || !global_rect(*child).contains(point)) continue;
    if (!child->mask().isEmpty() && !child->mask().contains(child->mapFromGlobal(point))) continue;
    if (const QWidget* inner = seen_at(*child, point)) return inner;
  }
  return paints(w) ? &w : nullptr;
}

inline bool related(const QWidget& a, const QWidget& b) {
  return a.isAncestorOf(&b) || b.isAncestorOf(&a) || &a == &b;
}

// Whether `over`, a view above `w`, hands the pointer on to what lies under
// it: it or a container of it that is not one of `w`'s takes no mouse event.
inline bool lets_pointer_through(const QWidget& over, const QWidget& w) {
  for (const QWidget* at = &over; at && !at->isWindow() && !at->isAncestorOf(&w); at = at->parentWidget())
    if (at->testAttribute(Qt::WA_TransparentForMouseEvents)) return true;
  return false;
}

}  // namespace ui_audit

#include "ui_audit/checks.h"

#include <QRect>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

namespace ui_audit {

namespace {

double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}


// The pixels under a box: the colour most of them have apart from the ink
// (the ground the text stands on), the pixel furthest from that ground in
// contrast (the ink as drawn), and how near the given ink any pixel comes.
struct Pixels {
  QRgb ground = 0;
  QRgb furthest = 0;
  double nearest = 21;  // contrast of the pixel nearest `ink`
  int drawn = 0;        // pixels that are not the ground
  int count = 0;
};

// Anti-aliased edges of the ink are not ground either.
constexpr double kNearInk = 1.25;

// Below this the panel's own ink cannot be read on its ground at any size:
// the ground of one finish under the ink of the other.
constexpr double kSurfaceContrast = 3.0;

Pixels read(const QImage& image, QRect box, std::optional<QRgb> ink) {
  Pixels out;
  box &= image.rect();
  if (box.isEmpty()) return out;
  std::unordered_map<QRgb, int> counts;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
  int most = -1;
  for (const auto& [color, n] : counts) {
    if (ink) out.nearest = std::min(out.nearest, contrast(color, *ink));
    if (ink && contrast(color, *ink) < kNearInk) continue;
    if (n > most) {
      most = n;
      out.ground = color;
    }
  }
  // Nothing but ink: the text stands on its own colour.
  if (most < 0) out.ground = *ink;
  double best = 1;
  out.furthest = out.ground;
  for (const auto& [color, n] : counts) {
    out.count += n;
    const int distance = std::abs(qRed(color) - qRed(out.ground)) + std::abs(qGreen(color) - qGreen(out.ground)) +
                         std::abs(qBlue(color) - qBlue(out.ground));
    if (distance > 12) out.drawn += n;
    if (const double c = contrast(color, out.ground); c > best) {
      best = c;
      out.furthest = color;
    }
  }
  return out;
}

struct Element {
  const Json* json;
  QRect rect;
  QRect visible;
  int parent;
};

std::string text_of(const Json& e) { return e.value("text", std::string()); }

// A lone symbol (a beat dot, an arrow) is a graphic drawn with a font, not
// text to read; the text contrast does not apply to it.
bool has_words(const Json& e) {
  const QString text = QString::fromStdString(text_of(e));
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

class WindowAudit {
 public:
  // `above`: the frames of the windows stacked over this one.
  WindowAudit(const Json& dump, const Json& window, const QImage& screen, double scale, std::vector<QRect> above,
              std::vector<Finding>& out)
      : dump_(dump), window_(window), screen_(screen), scale_(scale), above_(std::move(above)), out_(out) {
    name_ = window.value("title", std::string());
    if (name_.empty()) name_ = window.value("id", std::string());
    if (name_.empty()) name_ = window.value("class", std::string());
    for (const auto& e : window["elements"])
      elements_.push_back({&e, rect_of(e["rect"]), rect_of(e["visible"]), e.value("parent", -1)});
    // A container that takes focus for its controls is not aimed at itself.
    has_controls_.assign(elements_.size(), false);
    for (std::size_t i = 0; i < elements_.size(); ++i)
      if (elements_[i].json->value("interactive", false))
        for (int at = elements_[i].parent; at >= 0; at = elements_[at].parent) has_controls_[at] = true;
  }

  void run() {
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      const Element& e = elements_[i];
      const Json& j = *e.json;
      if (j.value("under_overlay", false)) continue;
      // An accessible name stands for what a painted control shows but need
      // not be drawn as text; only painted rows are read by their names.
      const bool shows_text = j.contains("text") && !j.value("estimated", false);
      // Cut away whole, it shows nothing to read, but is lost all the same
      // (a control pushed past the side of its list).
      if (e.visible.isEmpty()) {
        if ((shows_text || j.value("interactive", false)) && !e.rect.isEmpty() && first_lost(int(i))) cut(e);
        continue;
      }
      if (under_window(e.visible)) continue;
      if (shows_text || j.value("interactive", false)) cut(e);
      if (shows_text && j.value("wider", false)) add("clipped", j, "wider than its box of " + std::to_string(e.rect.width()) + " px");
      if (shows_text) shortened(j);
      if (j.contains("surface")) surface(e);
      lit(j, e.visible);
      // Text scrolled half out of view is read when it is scrolled in.
      const bool readable = e.visible.height() * 10 >= e.rect.height() * 7;
      if (shows_text && readable && j.value("enabled", true)) legible(j, e.visible, j.contains("color"));
      // A painted row (a browse list's entry) draws its name: read it from
      // the pixels as drawn. A box too narrow for the name holds a glyph or
      // a groove, one much taller than a line a knob, and a slider draws its
      // position: the name only describes them.
      if (j.value("estimated", false) && !j.value("draws_position", false) && readable &&
          j.value("enabled", true) &&
          e.rect.width() >= 0.4 * j.value("px", 12.0) * QString::fromStdString(text_of(j)).size() &&
          e.rect.height() <= 3 * j.value("px", 12.0))
        legible(j, e.visible, false);
      if (j.contains("rows") && j.value("enabled", true))
        for (const auto& row : j["rows"])
          if (row.value("enabled", true)) legible(row, rect_of(row["rect"]) & e.visible, false, &j);
      for (const auto& row : j.value("rows", Json::array())) lit(row, rect_of(row["rect"]) & e.visible, &j);
    }
    overlaps();
    legends();
    needless_scrolls();
    silent_texts();
    stale_faces();
  }

 private:
  void add(const std::string& kind, const Json& e, const std::string& detail, const Json* owner = nullptr) {
    const Json& id_from = owner ? *owner : e;
    out_.push_back({kind, name_, id_from.value("id", std::string()).empty() ? id_from.value("class", std::string())
                                                                          : id_from.value("id", std::string()),
                    text_of(e), detail});
  }

  // An ellipsis where the whole text would fit beside it: its row has the
  // room, the text was shortened for less than it has.
  void shortened(const Json& j) {
    if (!j.contains("whole") || !j.contains("room")) return;
    const double need = j["whole_width"].get<double>();
    const int room = j["room"].get<int>();
    if (need <= room)
      add("shortened", j, "the whole \"" + j["whole"].get<std::string>() + "\" needs " +
                              std::to_string(int(std::ceil(need))) + " px and its row has " + std::to_string(room));
  }

  // A popover's or a menu's panel: whole inside its window, off the menu
  // bar, and its ink on a ground of its own finish.
  void surface(const Element& e) {
    const Json& j = *e.json;
    const std::string what = j["surface"].get<std::string>();
    const QRect frame = rect_of(window_["frame"]);
    if (!frame.contains(e.rect) || e.visible.width() + 1 < e.rect.width() || e.visible.height() + 1 < e.rect.height())
      add("outside", j, "the " + what + " reaches past its window: " + std::to_string(e.visible.width()) + " × " +
                            std::to_string(e.visible.height()) + " of " + std::to_string(e.rect.width()) + " × " +
                            std::to_string(e.rect.height()) + " shown");
    for (const Element& other : elements_)
      if (other.json->value("class", std::string()) == "QMenuBar" && (other.visible & e.rect).height() >= 2) {
        add("outside", j, "the " + what + " lies over the menu bar");
        break;
      }
    if (!j.contains("ink")) return;
    // The ground shows along the panel's inner edge, inside its border,
    // where no field or swatch of its content lies.
    const QRect inside = uncovered(e.visible.adjusted(3, 3, -3, -3));
    if (inside.width() < 24 || inside.height() < 24) return;
    const QRgb ink = QColor(QString::fromStdString(j["ink"].get<std::string>())).rgb();
    const QRect band = device(inside);
    const int t = std::max(1, int(std::round(3 * scale_)));
    const int corner = int(std::round(8 * scale_));
    std::unordered_map<QRgb, int> counts;
    for (const QRect& strip : {QRect(band.left() + corner, band.top(), band.width() - 2 * corner, t),
                               QRect(band.left() + corner, band.bottom() - t + 1, band.width() - 2 * corner, t),
                               QRect(band.left(), band.top() + corner, t, band.height() - 2 * corner),
                               QRect(band.right() - t + 1, band.top() + corner, t, band.height() - 2 * corner)})
      for (int y = std::max(0, strip.top()); y <= std::min(screen_.height() - 1, strip.bottom()); ++y)
        for (int x = std::max(0, strip.left()); x <= std::min(screen_.width() - 1, strip.right()); ++x)
          ++counts[screen_.pixel(x, y) | 0xff000000u];
    if (counts.empty()) return;
    QRgb ground = counts.begin()->first;
    for (const auto& [color, n] : counts)
      if (n > counts[ground]) ground = color;
    const double have = contrast(ink, ground);
    if (have + 1e-9 < kSurfaceContrast)
      add("finish", j, "the " + what + "'s ink " + j["ink"].get<std::string>() + " on its ground " +
                           QColor(ground).name().toStdString() + " at " + ratio_text(have) +
                           ": a ground of the other finish");
  }

  // Parts drawn for the other finish than the one in force: a view that
  // did not render again when the finish was switched. One finding a view
  // (the first word of its parts' ids), however many of its parts it left.
  void stale_faces() {
    const std::string finish = dump_.value("finish", std::string());
    if (finish.empty()) return;
    struct View {
      const Json* first;
      std::string id;
      int parts = 0;
    };
    std::vector<std::pair<std::string, View>> views;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      const Element& e = elements_[i];
      const Json& j = *e.json;
      const std::string drawn = j.value("drawn_finish", std::string());
      if (drawn.empty() || drawn == finish || e.visible.isEmpty() || j.value("under_overlay", false) ||
          under_window(e.visible))
        continue;
      std::string id;
      for (int at = int(i); at >= 0 && id.empty(); at = elements_[at].parent)
        id = elements_[at].json->value("id", std::string());
      const std::string view = id.substr(0, id.find('/'));
      auto found = std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.first == view; });
      if (found == views.end()) found = views.insert(views.end(), {view, View{&j, id}});
      ++found->second.parts;
    }
    for (const auto& [view, v] : views)
      out_.push_back({"finish", name_, view, "",
                      std::to_string(v.parts) + (v.parts == 1 ? " part" : " parts") + " drawn for the " +
                          v.first->value("drawn_finish", std::string()) + " finish under the " + finish +
                          " one, first " + (v.id.empty() ? v.first->value("class", std::string()) : v.id)});
  }

  // A row lit while the pointer is elsewhere and no key has moved the
  // highlight: the menu opened with it lit.
  void lit(const Json& j, const QRect& box, const Json* owner = nullptr) {
    if (!j.value("highlighted", false) || box.isEmpty() || dump_.value("last_input", std::string()) == "key") return;
    const Json& pointer = dump_.contains("pointer") ? dump_["pointer"] : Json::array();
    if (pointer.size() == 2 && box.contains(QPoint(pointer[0].get<int>(), pointer[1].get<int>()))) return;
    add("highlight", j, "lit with the pointer elsewhere and no key pressed", owner);
  }

  QRect device(QRect r) const {
    return QRect(int(std::floor(r.x() * scale_)), int(std::floor(r.y() * scale_)), int(std::ceil(r.width() * scale_)),
                 int(std::ceil(r.height() * scale_)));
  }

  void legible(const Json& e, QRect box, bool known, const Json* owner = nullptr) {
    const QRect whole = box;
    box = uncovered(box);
    if (box.isEmpty() || !has_words(e)) return;
    std::optional<QRgb> ink;
    if (known) ink = QColor(QString::fromStdString(e["color"].get<std::string>())).rgb();
    const bool partly_under = box != whole;
    // A control's box holds its frame too: a one-colour rim around a
    // shaded face outnumbers each shade of the face, but the text stands
    // on the face, which is where it is read.
    QRect area = device(box);
    const double px = e.value("px", 0.0) * scale_;
    const int rim = int(std::ceil(3 * scale_));
    if (area.height() >= px + 4 * rim && area.width() > 4 * rim) area.adjust(rim, rim, -rim, -rim);
    const Pixels pixels = read(screen_, area, ink);
    if (pixels.count == 0) return;
    const double need = required_contrast(e.value("px", 0.0), e.value("bold", false));
    // A view above the text and the text's colour gone from its box: the
    // view hides it. (Decorations drawn over controls leave the ink.)
    if (e.contains("covered_by") && ink && pixels.nearest > 1.6) {
      add("hidden", e, "behind " + e["covered_by"].get<std::string>(), owner);
      return;
    }
    // Its colour nowhere beside the window over part of it: the text lies
    // under that window, and the texture of the ground is not its ink.
    if (partly_under && ink && pixels.nearest > 1.6) return;
    // Text drawn dimmed or blended is read as drawn: when its colour is
    // nowhere in the box, the pixel that stands out most is the ink.
    if (ink && pixels.nearest > 1.6) ink.reset();
    // A painted control that draws nothing here says nothing to check.
    if (!ink && pixels.drawn * 200 < pixels.count) return;
    const double have = contrast(ink ? *ink : pixels.furthest, pixels.ground);
    if (have + 1e-9 < need)
      add("contrast", e, ratio_text(have) + " against the ground, needs " + ratio_text(need), owner);
  }

  // Text and controls must lie inside what their window and containers
  // show; only a scroll area may hide part of its content, and sideways only
  // when it has a scroll bar for it.
  void cut(const Element& e) {
    const Json& j = *e.json;
    QRect shown_room = e.rect;
    if (j.contains("scroll")) {
      const QRect viewport = rect_of(j["scroll"]);
      // A list scrolling inside a scrolling page: what the page's own
      // viewport hides is scrolled away too.
      const QRect in_view = j.contains("scroll_shown") ? rect_of(j["scroll_shown"]) : viewport;
      const bool sideways = j.value("scroll_x", false);
      if (!sideways && (e.rect.left() < viewport.left() - 1 || e.rect.right() > viewport.right() + 1)) {
        add("outside", j, "reaches past the side of its scroll area, which has no sideways scroll bar");
        return;
      }
      // What the viewport hides is scrolled away, not cut.
      shown_room &= in_view;
    }
    if (e.visible.width() + 1 < shown_room.width() || e.visible.height() + 1 < shown_room.height())
      add("outside", j, "cut by its container: " + std::to_string(e.visible.width()) + " × " +
                            std::to_string(e.visible.height()) + " of " + std::to_string(e.rect.width()) + " × " +
                            std::to_string(e.rect.height()) + " shown");
  }

  // The largest part of `r` no window above lies over: a menu open over one
  // end of a label leaves the rest to be read here, the menu's own pixels
  // are not this text's.
  QRect uncovered(const QRect& r) const {
    QRegion left(r);
    for (const QRect& frame : above_) left -= frame;
    QRect best;
    for (const QRect& part : left)
      if (qint64(part.width()) * part.height() > qint64(best.width()) * best.height()) best = part;
    return best;
  }

  bool under_window(const QRect& r) const {
    for (const QRect& frame : above_)
      if (frame.contains(r.center())) return true;
    return false;
  }

  // No text or control around it is lost with it: that one is reported.
  bool first_lost(int at) const {
    for (int up = elements_[at].parent; up >= 0 && elements_[up].visible.isEmpty(); up = elements_[up].parent) {
      const Json& j = *elements_[up].json;
      if (j.value("interactive", false) || (j.contains("text") && !j.value("estimated", false))) return false;
    }
    return true;
  }

  bool ancestor(int maybe, int of) const {
    for (int at = elements_[of].parent; at >= 0; at = elements_[at].parent)
      if (at == maybe) return true;
    return false;
  }

  // A control's legend ("…/legend") says what its control beside it does
  // ("…/control"): shown, it needs the control shown too.
  void legends() {
    static const std::string kLegend = "/legend";
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      const Json& j = *elements_[i].json;
      const std::string id = j.value("id", std::string());
      if (!id.ends_with(kLegend) || j.value("class", std::string()) == "painted text" ||
          elements_[i].visible.width() < 4 || elements_[i].visible.height() < 4 || j.value("under_overlay", false) ||
          under_window(elements_[i].visible))
        continue;
      const std::string prefix = id.substr(0, id.size() - kLegend.size()) + "/";
      // A heading that merely ends in "/legend" has no parts of a control's
      // around it (lamp, caption, cell).
      bool family = false;
      for (std::size_t k = 0; k < elements_.size() && !family; ++k)
        family = k != i && elements_[k].json->value("id", std::string()).starts_with(prefix);
      if (!family) continue;
      bool shown = false;
      for (std::size_t k = 0; k < elements_.size() && !shown; ++k) {
        const Json& other = *elements_[k].json;
        const std::string name = other.value("id", std::string());
        if (k == i || !name.starts_with(prefix) || ancestor(int(k), int(i)) || ancestor(int(i), int(k))) continue;
        // Scrolled out of view above or below is there all the same; pushed
        // past the list's side or squeezed to nothing it is not.
        QRect seen = elements_[k].visible;
        if (other.contains("scroll")) {
          const QRect port = rect_of(other["scroll"]);
          const QRect r = elements_[k].rect;
          if (r.left() >= port.left() - 1 && r.right() <= port.right() + 1) seen = r;
        }
        shown = (other.value("interactive", false) || name == prefix + "control") && seen.width() >= 4 &&
                seen.height() >= 4;
      }
      if (!shown) add("legend", j, "shows without its control " + prefix + "control");
    }
  }

  // A popover whose content scrolls by less than the room its window has
  // left: it was given a height its content has since outgrown (lines
  // that wrapped once a scroll bar narrowed them).
  void needless_scrolls() {
    // Popovers keep this far from the window's edges and below its menu bar.
    constexpr int kMargin = 6;
    const QRect frame = rect_of(window_["frame"]);
    int top = frame.top();
    for (const Element& e : elements_)
      if (e.json->value("class", std::string()) == "QMenuBar" && !e.visible.isEmpty())
        top = std::max(top, e.visible.bottom() + 1);
    for (const Element& e : elements_) {
      const int by = e.json->value("scrolls_by", 0);
      if (by <= 0 || e.visible.isEmpty()) continue;
      for (int up = e.parent; up >= 0; up = elements_[up].parent) {
        if (elements_[up].json->value("surface", std::string()) != "popover") continue;
        // A popover told to stay below a point has no room above it.
        const int highest = std::max(top, elements_[up].json->value("top", 0));
        const int room = frame.bottom() + 1 - highest - 2 * kMargin - elements_[up].rect.height();
        if (by <= room)
          add("scrolls", *e.json, "scrolls " + std::to_string(by) + " px of its popover's content, and its window has " +
                                      std::to_string(room) + " px more room");
        break;
      }
    }
  }

  // Painted text in a popover or a menu that a screen reader does not hear:
  // its headings and titles say what the rows under them are.
  void silent_texts() {
    for (const Element& e : elements_) {
      if (!e.json->value("unheard", false) || e.visible.isEmpty() || e.json->value("under_overlay", false)) continue;
      for (int up = e.parent; up >= 0; up = elements_[up].parent)
        if (elements_[up].json->contains("surface")) {
          add("silent", *e.json, "a screen reader hears nothing of this text in the " +
                                     elements_[up].json->value("surface", std::string()));
          break;
        }
    }
  }

  void overlaps() {
    std::vector<int> controls;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      const Json& j = *elements_[i].json;
      if (j.value("interactive", false) && !has_controls_[i] && !j.value("under_overlay", false) &&
          !j.contains("covered_by") && !elements_[i].visible.isEmpty() && !under_window(elements_[i].visible))
        controls.push_back(int(i));
    }
    for (std::size_t a = 0; a < controls.size(); ++a)
      for (std::size_t b = a + 1; b < controls.size(); ++b) {
        const int i = controls[a], k = controls[b];
        const QRect shared = elements_[i].visible & elements_[k].visible;
        if (shared.width() < 2 || shared.height() < 2 || ancestor(i, k) || ancestor(k, i)) continue;
        const Json& other = *elements_[k].json;
        const std::string name = other.value("id", std::string()).empty() ? other.value("class", std::string())
                                                                           : other.value("id", std::string());
        add("overlap", *elements_[i].json,
            "overlaps " + name + " by " + std::to_string(shared.width()) + " × " + std::to_string(shared.height()));
      }
  }

  const Json& dump_;
  const Json& window_;
  const QImage& screen_;
  double scale_;
  std::vector<QRect> above_;
  std::vector<Finding>& out_;
  std::vector<bool> has_controls_;
  std::string name_;
  std::vector<Element> elements_;
};

}  // namespace

QRect rect_of(const Json& value) {
  if (!value.is_array() || value.size() != 4) return {};
  return QRect(int(std::lround(value[0].get<double>())), int(std::lround(value[1].get<double>())),
               int(std::lround(value[2].get<double>())), int(std::lround(value[3].get<double>())));
}

std::string ratio_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f:1", value);
  return text;
}

double luminance(QRgb color) {
  return 0.2126 * channel(qRed(color)) + 0.7152 * channel(qGreen(color)) + 0.0722 * channel(qBlue(color));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double required_contrast(double px, bool bold) { return px >= 18 || (bold && px >= 14) ? 3.0 : 4.5; }

// What a tip's window says: the first text in it.
std::string first_text(const Json& window) {
  for (const auto& e : window["elements"])
    if (!text_of(e).empty()) return text_of(e);
  return {};
}

std::vector<Finding> audit(const Json& dump, const QImage& screen) {
  std::vector<Finding> out;
  const double scale = dump.value("ratio", 1.0);
  const QRect desktop = rect_of(dump["screen"]);
  const Json& windows = dump["windows"];
  for (std::size_t w = 0; w < windows.size(); ++w) {
    const Json& window = windows[w];
    const QRect frame = rect_of(window["frame"]);
    if (!desktop.isEmpty() && !desktop.contains(frame)) {
      std::string name = window.value("title", std::string());
      out.push_back({"outside", name.empty() ? window.value("class", std::string()) : name, "", "",
                     "the window reaches past the screen"});
    }
    const std::string name = window.value("title", std::string()).empty() ? window.value("class", std::string())
                                                                           : window.value("title", std::string());
    // A tip lies over the window it explains: past its edge it is cut where
    // that window is at the screen's edge.
    if (window.value("tip_card", false)) {
      bool inside = false;
      for (std::size_t k = 0; k < w && !inside; ++k)
        inside = !windows[k].value("popup", false) && rect_of(windows[k]["frame"]).contains(frame);
      if (!inside) out.push_back({"outside", name, "", first_text(window), "the tip reaches past its window"});
    }
    if (window.value("stock_tip", false))
      out.push_back({"tip", name, "", first_text(window), "the toolkit's stock tooltip, not the deck's card"});
    // The dump lists windows bottom to top.
    std::vector<QRect> above;
    for (std::size_t k = w + 1; k < windows.size(); ++k) {
      // A window manager's frame round the window covers what lies under it.
      above.push_back(rect_of(windows[k].contains("outer") ? windows[k]["outer"] : windows[k]["frame"]));
      // A question to answer under a window that is no tip or menu of its own.
      if (window.value("modal", false) && !windows[k].value("popup", false) &&
          (rect_of(windows[k]["frame"]) & frame).width() >= 2 && (rect_of(windows[k]["frame"]) & frame).height() >= 2) {
        std::string over = windows[k].value("title", std::string());
        if (over.empty()) over = windows[k].value("class", std::string());
        out.push_back({"hidden", name, "", "", "the dialog to answer lies under " + over});
      }
    }
    WindowAudit(dump, window, screen, scale, std::move(above), out).run();
  }
  return out;
}

std::string format(const Finding& f) {
  std::string text = f.text;
  std::replace(text.begin(), text.end(), '\n', ' ');
  return f.kind + "\t" + f.window + "\t" + f.id + "\t\"" + text + "\"\t" + f.detail;
}

}  // namespace ui_audit

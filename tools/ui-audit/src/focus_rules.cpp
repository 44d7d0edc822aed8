#include "ui_audit/focus_rules.h"

#include <QColor>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

namespace ui_audit {

namespace {

std::string size_text(const QRect& r) { return std::to_string(r.width()) + " × " + std::to_string(r.height()); }

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// Legends are printed in capitals and heard as written.
std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool has_state(const Json& heard, const char* state) {
  const Json& states = heard.contains("states") ? heard["states"] : Json::array();
  return std::find(states.begin(), states.end(), state) != states.end();
}

// Roles that tell a screen reader nothing of what is there.
const std::set<std::string> kBareRoles = {"filler", "panel", "unknown", "invalid", "layered pane", "split pane"};
// Roles whose value is what a person sets.
const std::set<std::string> kValueRoles = {"slider", "dial", "spin button", "progress bar", "scroll bar"};
const std::set<std::string> kCheckRoles = {"check box", "radio button", "toggle button"};

// A ring must stand out from what it replaced by this much (WCAG's
// non-text contrast).
constexpr double kRingContrast = 3.0;
// Antialiased edges and dithering differ by less than this between two
// draws of the same thing (the sum of the three channels' differences).
constexpr int kUnchanged = 12;

std::string label_of(const Json& stop) {
  std::string id = stop.value("id", std::string());
  if (id.empty()) id = stop.value("class", std::string());
  const Json& heard = stop.contains("heard") ? stop["heard"] : Json::object();
  std::string name = heard.value("name", std::string());
  std::replace(name.begin(), name.end(), '\n', ' ');
  std::replace(name.begin(), name.end(), '\t', ' ');
  return id + " \"" + name + "\"";
}

}  // namespace

std::optional<std::string> unheard(const Json& heard, const Json& row) {
  if (!heard.is_object()) return "a screen reader hears nothing there: no accessible object";
  const std::string role = heard.value("role", std::string());
  const std::string name = trimmed(heard.value("name", std::string()));
  if (kBareRoles.contains(role))
    return name.empty() ? "heard as a " + role + " with no name, which says nothing of what it is"
                        : "heard as a bare " + role + " \"" + name + "\", which says nothing of what it is";
  if (name.empty()) return "a screen reader hears no name for this " + role;
  if (kValueRoles.contains(role) && trimmed(heard.value("value", std::string())).empty() && !heard.contains("number"))
    return "a " + role + " with no value a screen reader hears";
  if (kCheckRoles.contains(role) && !has_state(heard, "checkable"))
    return "a " + role + " that tells no checked state";
  if (row.is_object()) {
    // A choice tells whether it is the one chosen: checked, or selected.
    if (!has_state(heard, "checkable") && !has_state(heard, "selectable") && !has_state(heard, "selected"))
      return "one of a row of choices, heard as \"" + name + "\" with no checked state";
    const std::string row_name = trimmed(row.value("name", std::string()));
    if (row_name.empty() && lower(trimmed(row.value("legend", std::string()))) == lower(name))
      return "one of a row of choices, heard as a bare \"" + name + "\": neither it nor its row says what it sets";
  }
  return std::nullopt;
}

std::optional<std::string> ringless(const QImage& focused, const QImage& unfocused, const QRect& stop,
                                    const std::vector<QRect>& elsewhere) {
  if (focused.size() != unfocused.size() || focused.isNull()) return std::nullopt;
  struct Pixel {
    double contrast;
    QRgb with, without;
  };
  std::vector<Pixel> changed;
  for (int y = 0; y < focused.height(); ++y)
    for (int x = 0; x < focused.width(); ++x) {
      if (std::any_of(elsewhere.begin(), elsewhere.end(), [&](const QRect& r) { return r.contains(x, y); })) continue;
      const QRgb a = focused.pixel(x, y) | 0xff000000u, b = unfocused.pixel(x, y) | 0xff000000u;
      const int distance = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      if (distance > kUnchanged) changed.push_back({contrast(a, b), a, b});
    }
  // Enough to go once round half the stop's edge, a line a pixel wide: a
  // ring round a key or a knob, a bar along its side, a face lit whole.
  const std::size_t round = std::size_t(std::max(8, stop.width() + stop.height()));
  if (changed.empty()) return "no ring: nothing on screen changes round it when it takes the keys";
  if (changed.size() < round)
    return "no ring: " + std::to_string(changed.size()) + " px change round it when it takes the keys, a ring round it needs " +
           std::to_string(round);
  std::nth_element(changed.begin(), changed.begin() + long(round - 1), changed.end(),
                   [](const Pixel& a, const Pixel& b) { return a.contrast > b.contrast; });
  const double have = changed[round - 1].contrast;
  if (have + 1e-9 >= kRingContrast) return std::nullopt;
  // The ring's colour as drawn and what lay there: the commonest of each
  // among the pixels that changed.
  std::map<QRgb, int> with, without;
  for (const Pixel& p : changed) {
    ++with[p.with];
    ++without[p.without];
  }
  const auto commonest = [](const std::map<QRgb, int>& counts) {
    return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                  })->first).name().toUpper().toStdString();
  };
  return "its ring stands at " + ratio_text(have) + " against what it replaced (" + commonest(with) + " on " +
         commonest(without) + "), needs " + ratio_text(kRingContrast);
}

std::optional<std::string> cut_stop(const Json& stop, const QRect& screen) {
  const QRect rect = rect_of(stop["rect"]);
  if (rect.isEmpty()) return "it takes the keys with no size on screen";
  QRect shown = stop.contains("shown") ? rect_of(stop["shown"]) : rect;
  if (!screen.isEmpty()) shown &= screen;
  if (shown.isEmpty()) return "it takes the keys out of sight: nothing of its " + size_text(rect) + " is shown";
  if (shown.width() + 1 < rect.width() || shown.height() + 1 < rect.height())
    return "cut by its window or the panel round it: " + size_text(shown) + " of " + size_text(rect) + " shown";
  if (stop.contains("covered_by")) return "under " + stop["covered_by"].get<std::string>() + ", which lies over it";
  return std::nullopt;
}

std::vector<StopFinding> against_reading(const std::vector<QRect>& boxes) {
  std::vector<StopFinding> out;
  for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
    const QRect a = boxes[i], b = boxes[i + 1];
    if (a.isEmpty() || b.isEmpty() || a.contains(b) || b.contains(a)) continue;
    const int across = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    const int along = std::min(a.right(), b.right()) - std::max(a.left(), b.left()) + 1;
    if (across * 2 >= std::min(a.height(), b.height()) && b.right() < a.left())
      out.push_back({int(i + 1), "order", "Tab comes to it from the stop to its right on the same line", ""});
    else if (along * 2 >= std::min(a.width(), b.width()) && b.bottom() < a.top())
      out.push_back({int(i + 1), "order", "Tab comes to it from the stop below it in the same column", ""});
  }
  return out;
}

std::vector<StopFinding> unreached(const Json& stops, const Json& controls) {
  std::vector<StopFinding> out;
  for (const Json& control : controls) {
    const std::string id = control.value("id", std::string());
    const QRect rect = rect_of(control["rect"]);
    const bool reached = std::any_of(stops.begin(), stops.end(), [&](const Json& stop) {
      // The stop may be the control or a part of it that takes its keys.
      const QRect at = rect_of(stop["rect"]);
      return (!id.empty() && stop.value("id", std::string()) == id) || rect == at ||
             (rect.contains(at) && stop.value("id", std::string()).starts_with(id + "/"));
    });
    if (!reached)
      out.push_back({-1, "order", "Tab never reaches it",
                     (id.empty() ? control.value("class", std::string()) : id) + " \"" +
                         control.value("name", std::string()) + "\""});
  }
  return out;
}

std::vector<StopFinding> judge_round(const Json& round, const std::filesystem::path& folder) {
  std::vector<StopFinding> out;
  const Json& stops = round["stops"];
  const QRect screen = rect_of(round.value("screen", Json()));
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Json& stop = stops[i];
    const int at = int(i);
    // A stop of the view round it, where Tab went out: judged in its own
    // round.
    if (stop.value("boundary", false)) continue;
    if (auto wrong = unheard(stop.value("heard", Json()), stop.value("row", Json()))) out.push_back({at, "name", *wrong, ""});
    if (auto wrong = cut_stop(stop, screen)) out.push_back({at, "inside", *wrong, ""});
    if (stop.contains("with_keys") && stop.contains("without_keys")) {
      const Json& with = stop["with_keys"];
      const Json& without = stop["without_keys"];
      const QImage focused((folder / with.value("file", std::string())).c_str());
      const QImage unfocused((folder / without.value("file", std::string())).c_str());
      const QRect crop = rect_of(with["crop"]);
      const QRect rect = rect_of(with["rect"]).translated(-crop.topLeft());
      std::vector<QRect> elsewhere;
      const QRect other_crop = rect_of(without["crop"]);
      for (const Json& other : stop.value("elsewhere", Json::array()))
        elsewhere.push_back(rect_of(other).translated(-other_crop.topLeft()));
      if (auto wrong = ringless(focused, unfocused, rect, elsewhere)) out.push_back({at, "ring", *wrong, ""});
    }
  }
  // Each step of the round read from where both stops were as the keys
  // went from one to the other: a panel may have scrolled on in between.
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    const Json& from = stops[i];
    const Json& to = stops[i + 1];
    // A round over the runs of stops a press brought starts each run anew.
    if (to.value("run", false) || from.value("window_handle", 0) != to.value("window_handle", 0)) continue;
    const QRect left = rect_of(from.contains("without_keys") ? from["without_keys"]["rect"] : from["rect"]);
    for (StopFinding& wrong : against_reading({left, rect_of(to["rect"])})) {
      wrong.stop = int(i + 1);
      wrong.detail += " (" + label_of(from) + ")";
      out.push_back(std::move(wrong));
    }
  }
  for (StopFinding& wrong : unreached(stops, round.value("controls", Json::array()))) out.push_back(std::move(wrong));
  return out;
}

std::string format_stop(const Json& round, const StopFinding& finding) {
  const std::string view = round.value("view", std::string());
  const std::string stop = finding.stop >= 0 ? label_of(round["stops"][finding.stop]) : finding.who;
  return view + "\t" + stop + "\t" + finding.rule + "\t" + finding.detail;
}

}  // namespace ui_audit

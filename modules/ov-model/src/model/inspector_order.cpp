/*
 * Derives ids for groups of parameter keys and keeps ordered lists of ids that survive a change in
 * which ids are known. resolve turns a saved order into a full order of the known ids, and grouped
 * can then sort that by group number. moved goes the other way: it writes a rearranged order back
 * into the saved list without losing ids that are unknown at the moment. The functions share no
 * state and work only on their arguments.
 */
#include "ov_model/model/inspector_order.h"

#include <algorithm>
#include <limits>
#include <set>

namespace ov_model::inspector_order {
namespace {

struct Category {
  std::string_view key;
  std::string_view identifier;
};

// The first row whose key a category holds names it.
constexpr Category kCategories[] = {
    {"curvature", "glass"},       {"maskType", "screen"},      {"phosphors", "screen"},
    {"scanlines", "signal"},      {"preGlow", "pre-glow"},     {"spotSize", "beam"},
    {"tapeFormat", "tape"},       {"videoInput", "analog"},    {"chromaDrive", "analog"},
    {"camera", "camera"},         {"sensorNoise", "camera"},   {"outContrast", "output"},
    {"footageCamera", "footage"}, {"enhance", "bent"},         {"distort", "distort"},
    {"pixelSort", "frame-store"}, {"loopAmount", "loop"},      {"feedback", "feedback"},
    {"hHold", "sync"},            {"hSize", "geometry"},       {"preExposure", "input"},
    {"mod1Target", "modulation"}, {"synthMix", "synth"},       {"keyMode", "keyer"},
    {"signalSource", "source"},   {"pixelate", "pixelate"},    {"deflection", "deflection"},
    {"magnet", "magnet"},         {"enabled", "general"},      {"fmMod", "fm-link"},
    {"carrier", "carrier"},       {"printStyle", "print"},     {"regionStyle", "region-marks"},
};

}  // namespace

std::string category_id(const std::vector<std::string>& keys) {
  // Row order decides, not the order of the keys: "enabled" with "magnet" gives "magnet", because
  // that row comes before the one for "enabled".
  for (const Category& row : kCategories)
    if (std::find(keys.begin(), keys.end(), row.key) != keys.end()) return std::string(row.identifier);
  if (keys.empty()) return "parameter:unknown";
  // The smallest key is taken so that the order of the keys can't change the id: "zoom" and
  // "angle" give "parameter:angle".
  return "parameter:" + *std::min_element(keys.begin(), keys.end());
}

std::vector<std::string> resolve(const std::vector<std::string>& saved, const std::vector<std::string>& known) {
  // The sets hold views into the caller's strings, which must stay unchanged while they are in
  // use.
  const std::set<std::string_view> known_set(known.begin(), known.end());
  std::set<std::string_view> seen;
  std::vector<std::string> order;
  const auto take = [&](const std::string& id) {
    if (known_set.contains(id) && seen.insert(id).second) order.push_back(id);
  };
  // Saved ids come first, then known ids the save lacks. Saved c, a, c, x with known a, b, c gives
  // c, a, b.
  for (const std::string& id : saved) take(id);
  for (const std::string& id : known) take(id);
  return order;
}

std::vector<std::string> grouped(std::vector<std::string> order,
                                 const std::function<std::optional<std::int64_t>(std::string_view)>& group) {
  const auto number = [&](const std::string& id) {
    // Ids without a group sort after the numbered ones.
    return group(id).value_or(std::numeric_limits<std::int64_t>::max());
  };
  // Stable, so ids of one group keep their order. group runs again for each comparison and must
  // give the same answer every time.
  std::stable_sort(order.begin(), order.end(),
                   [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
  return order;
}

// Known ids in the saved list are slots refilled from order, while unknown ids keep their places.
// Saved a, x, b with known a, b, c and order b, c, a gives b, x, c, a.
std::vector<std::string> moved(const std::vector<std::string>& saved, const std::vector<std::string>& known,
                               const std::vector<std::string>& order) {
  const std::set<std::string_view> known_set(known.begin(), known.end());
  std::set<std::string_view> seen;
  std::vector<std::string> out;
  std::size_t next = 0;
  for (const std::string& id : saved) {
    // A repeated id is dropped and takes no slot.
    if (!seen.insert(id).second) continue;
    if (!known_set.contains(id)) {
      out.push_back(id);
    } else if (next < order.size()) {
      out.push_back(order[next++]);
    }
  }
  for (; next < order.size(); ++next) out.push_back(order[next]);
  return out;
}

}  // namespace ov_model::inspector_order

namespace ov_model::inspector {

// Band 1 has key names of its own: its "Strength" is "enhance", while band 2 uses "ring2Strength".
// The band number is not checked here.
std::string ringing_key(std::string_view field, std::uint64_t band) {
  if (band != 1) return "ring" + std::to_string(band) + std::string(field);
  if (field == "Strength") return "enhance";
  if (field == "Direction") return "enhanceDirection";
  if (field == "Protect") return "enhanceProtect";
  if (field == "Enabled") return "ring1Enabled";
  if (field == "Frequency") return "ringFrequency";
  if (field == "Q") return "ringQ";
  return "ring" + std::string(field);
}

}  // namespace ov_model::inspector

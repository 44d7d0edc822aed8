// Reading a qualifier window from the look and writing it back: the window in
// normalised units for the stage editors, and edits of its parameters as one
// undo step.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

using Kind = QualifierSource::Kind;

// Maps each kind of window to the side of its edge on which the softness is laid; a kind without
// its own case gets the centred feather.
FeatherPlacement placement_of(Kind kind) {
  switch (kind) {
    case Kind::FmWindow: return FeatherPlacement::Outside;
    case Kind::CarrierWindow: return FeatherPlacement::Inside;
    default: return FeatherPlacement::Centred;
  }
}

}  // namespace

// Builds the window that the range and mode setters below invert. The first three fields are the
// low, high and softness parameters and the fourth is the invert switch; if one of the first three
// has no parameter, or the source doesn't exist, there is no window. With base set, values are
// read from the base bank.
std::optional<QualifierState> Model::qualifier(const QualifierSource& source, bool base) const {
  if (!source.exists()) return std::nullopt;
  const auto fields = source.fields();
  const auto low_id = param(fields[0]);
  const auto high_id = param(fields[1]);
  const auto softness_id = param(fields[2]);
  if (!low_id || !high_id || !softness_id) return std::nullopt;
  const auto read = [&](std::string_view key) { return value(key, base); };
  const ParamDesc& low_desc = core->descriptor(*low_id);
  const ParamDesc& high_desc = core->descriptor(*high_id);
  const double softness_max = core->descriptor(*softness_id).maximum;
  const double low_value = read(fields[0]);
  const double high_value = read(fields[1]);
  const double softness_value = read(fields[2]);

  QualifierState q;
  // The two ends may have different limits, so the domain spans both. Every non-hue figure is
  // measured from its lower edge: in a domain of 0 to 100, a low of 20 and a high of 60 become 0.2
  // and 0.6.
  q.domain = {std::min(low_desc.minimum, high_desc.minimum), std::max(low_desc.maximum, high_desc.maximum)};
  const double dmin = q.domain.min;
  const double span = q.domain.max - dmin;
  const double mode_value = read("feedbackKeyMode");
  // Converting a negative, huge or NaN double to an unsigned integer is undefined, so such
  // readings become mode 0 before the cast.
  const std::uint32_t mode =
      std::isfinite(mode_value) && mode_value > 0 && mode_value < 1e9 ? static_cast<std::uint32_t>(mode_value) : 0;
  const bool hue = source.kind == Kind::FeedbackKey && mode == kHueKeying;
  const std::string window_key = source.keys().back();

  QualifierRange& r = q.range;
  if (hue) {
    const double h = read("feedbackKeyHue") / 360;
    // Wraps a signed angle into one turn from 0 up to 1: a hue of -90 gives -0.25, whose floor is
    // -1, so the centre is 0.75.
    const double centre = h - std::floor(h);
    const double half = read("feedbackKeyTolerance") / 2;
    r.cyclic = true;
    // The ends aren't wrapped, so the band stays in one piece across the seam: a centre of 0.95
    // with a tolerance of 0.2 runs from 0.85 to 1.05, and cyclic marks it as such.
    r.low = centre - half;
    r.high = centre + half;
    r.softness = softness_value / 2;
    q.low_bounds = q.high_bounds = {0, 1};
    q.max_softness = softness_max / 2;
    q.activation = kHueKeying;
  } else {
    // The stored ends may be in either order; low and high are sorted here, so the range never
    // comes out reversed.
    r.low = (std::min(low_value, high_value) - dmin) / span;
    r.high = (std::max(low_value, high_value) - dmin) / span;
    r.softness = softness_value / span;
    q.low_bounds = {(low_desc.minimum - dmin) / span, (low_desc.maximum - dmin) / span};
    q.high_bounds = {(high_desc.minimum - dmin) / span, (high_desc.maximum - dmin) / span};
    q.max_softness = softness_max / span;
    switch (source.kind) {
      case Kind::FeedbackKey: q.activation = mode; break;
      case Kind::RingingWindow: q.activation = read(window_key) > 0 ? 1 : 0; break;
      default:
        // These windows have no on switch. They count as on once either end has moved in from the
        // domain edge or invert is set.
        q.activation = low_value > dmin || high_value < q.domain.max || read(fields[3]) != 0 ? 1 : 0;
    }
  }
  r.invert = read(fields[3]) != 0;
  r.amount = source.kind == Kind::RingingWindow ? read(window_key) : 1;
  r.placement = placement_of(source.kind);
  r.open_ends = source.kind == Kind::FeedbackKey && !hue;

  // The control that turns the window on.
  const std::string control = source.kind == Kind::FeedbackKey     ? "feedbackKeyMode"
                              : source.kind == Kind::RingingWindow ? window_key
                                                                   : fields[0];
  const auto control_id = param(control);
  // This is separate from activation: it says whether the controlling parameter can be edited now,
  // and edit_qualifier drops every change while it is false.
  q.active = control_id && !inactive[index(*control_id)];
  return q;
}

// The shared way in for range, mode and reset edits. Unknown keys and non-finite values are
// skipped one by one, while the rest still go through.
void Model::edit_qualifier(const QualifierSource& source, const std::map<std::string, double>& changes,
                           const std::string& undo_key, bool base) {
  const auto q = qualifier(source, base);
  if (!q || !q->active) return;
  const Bank& bank = base ? base_values : values;
  std::vector<std::pair<ParamId, double>> edits;
  for (const auto& [key, x] : changes) {
    const auto id = param(key);
    if (!id || !std::isfinite(x)) continue;
    const ParamDesc& desc = core->descriptor(*id);
    const double clamped = std::min(std::max(x, desc.minimum), desc.maximum);
    // Compared after clamping, so pushing past a limit already reached counts as no change. If
    // nothing is left, the return below comes before an undo step is recorded.
    if (clamped != bank[index(*id)]) edits.emplace_back(*id, clamped);
  }
  if (edits.empty()) return;

  // The key joins the window's first field to the kind of edit. Repeated range drags on one window
  // can therefore merge into one step, while a mode change or another window starts a new one.
  write_controls("qualifier:" + source.fields()[0] + ":" + undo_key, edits, base);
}

// The inverse of the normalising in qualifier: takes ends and softness in window units and writes
// parameter units, with clamping left to edit_qualifier.
void Model::set_qualifier_range(const QualifierSource& source, double low, double high, double softness, bool base) {
  const auto q = qualifier(source, base);
  if (!q) return;
  const auto fields = source.fields();
  const double span = q->domain.max - q->domain.min;
  std::map<std::string, double> changes;
  if (q->activation == kHueKeying) {
    // Softness was halved on reading in hue mode, so it is doubled on the way back.
    changes[fields[2]] = softness * 2;
    const double middle = (low + high) / 2;
    const double hue = (middle - std::floor(middle)) * 360;
    // Returns the angle to the signed range: a middle of 0.75 gives 270, stored as -90. Exactly
    // 180 stays positive.
    changes["feedbackKeyHue"] = hue > 180 ? hue - 360 : hue;
    changes["feedbackKeyTolerance"] = high - low;
  } else {
    changes[fields[2]] = softness * span;
    changes[fields[0]] = q->domain.min + span * low;
    changes[fields[1]] = q->domain.min + span * high;
  }
  edit_qualifier(source, changes, "range", base);
}

void Model::set_qualifier_mode(const QualifierSource& source, std::uint32_t mode, bool base) {
  const auto q = qualifier(source, base);
  if (!q) return;
  const auto fields = source.fields();
  std::map<std::string, double> changes;
  switch (source.kind) {
    case Kind::FeedbackKey: changes["feedbackKeyMode"] = mode; break;
    case Kind::RingingWindow: changes[source.keys().back()] = mode != 0 ? 1 : 0; break;
    default:
      // Off opens the window to its whole domain; on starts from a middle band.
      changes[fields[0]] = mode == 0 ? q->domain.min : 0.2;
      changes[fields[1]] = mode == 0 ? q->domain.max : 0.8;
      // An inverted window counts as on even with its ends fully open, so invert has to be cleared
      // for off to read back as off.
      changes[fields[3]] = 0;
  }
  edit_qualifier(source, changes, "mode", base);
}

// Puts every key of the source that has a parameter back to its neutral value, as one undo step.
void Model::reset_qualifier(const QualifierSource& source, bool base) {
  if (!source.exists()) return;
  std::map<std::string, double> changes;
  for (const std::string& key : source.keys())
    if (const auto id = param(key)) changes[key] = neutral_values[index(*id)];
  edit_qualifier(source, changes, "reset", base);
}

}  // namespace ov_model::model

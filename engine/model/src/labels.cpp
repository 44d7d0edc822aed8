/*
 * Turns parameter keys into the text shown for controls and modulation targets. Both label
 * functions try the rename table first and then the ringing bands; plain controls and modulator
 * fields come last, with the descriptor's own label as the fallback. An empty view or band 0 means
 * no match and sends the search on to the next step.
 */
#include "orvelune/labels.h"

namespace orvelune {
namespace {

struct Label {
  std::string_view key;
  std::string_view label;
};

constexpr Label kRenames[] = {
    {"feedbackKey", "Source Cover"},     {"blooming", "Beam Growth"},
    {"phosphorSoftness", "Cell Edge"},   {"cellBloom", "Cell Merge"},
    {"feedbackKeyHue", "Key Hue (deg)"},
};

// Field names of modulator keys ("mod" + digit + field).
constexpr Label kModulatorFields[] = {
    {"Shape", "Source"},
    {"Audio", "Audio Source"},
    {"Target", "Target"},
    {"Depth", "Amount"},
    {"Rate", "Rate / Line Span"},
    {"Line", "Per Line"},
    {"Scroll", "Scroll"},
    {"Freq", "Frequency (Hz)"},
    {"Bandwidth", "Width (octaves)"},
    {"Sensitivity", "Sensitivity"},
    {"BPM", "Tempo (BPM)"},
    {"Phase", "Phase (beats)"},
    {"Smooth", "Classic Smoothing"},
    {"Gate", "Gate"},
    {"AudioMode", "Analysis"},
    {"Gain", "Gain (dB)"},
    {"Auto", "Auto Sensitivity"},
    {"Attack", "Attack (s)"},
    {"Hold", "Hold (s)"},
    {"Release", "Release (s)"},
    {"Channel", "Channel"},
    {"TempoSource", "Clock"},
    {"Division", "Pulse"},
    {"Enabled", "Enabled"},
};

// Band 1 predates the numbered bands, so its keys have names of their own.
constexpr Label kFirstBand[] = {
    {"enhance", "Strength"},
    {"ringFrequency", "Frequency"},
    {"ringQ", "Decay"},
    {"enhanceDirection", "Direction"},
    {"enhanceProtect", "Protect"},
    {"ringLumaFM", "Luma > Ring"},
    {"ringExcite", "Excitation"},
    {"ringInstability", "Instability"},
    {"ringWindow", "Window"},
    {"ringWindowLow", "Low"},
    {"ringWindowHigh", "High"},
    {"ringWindowSoftness", "Softness"},
    {"ringWindowInvert", "Outside"},
    {"ring1Enabled", "Enabled"},
    {"ringColor", "Color"},
    {"ringHuePositive", "Positive Hue"},
    {"ringHueNegative", "Negative Hue"},
};

// Fields of bands 2 and 3 ("ring" + digit + field).
constexpr Label kBandFields[] = {
    {"Strength", "Strength"},
    {"Frequency", "Frequency"},
    {"Q", "Decay"},
    {"Direction", "Direction"},
    {"Protect", "Protect"},
    {"LumaFM", "Luma > Ring"},
    {"Excite", "Excitation"},
    {"Instability", "Instability"},
    {"Window", "Window"},
    {"WindowLow", "Low"},
    {"WindowHigh", "High"},
    {"WindowSoftness", "Softness"},
    {"WindowInvert", "Outside"},
    {"Enabled", "Enabled"},
    {"Color", "Color"},
    {"HuePositive", "Positive Hue"},
    {"HueNegative", "Negative Hue"},
};

constexpr std::string_view kSeparator = " \u00B7 ";

// Linear search that returns the first match. Because an empty result means a miss, no table may
// hold an empty label. The returned view points into a string literal, so it stays valid.
template <std::size_t N>
std::string_view find(const Label (&table)[N], std::string_view key) {
  for (const Label& l : table) {
    if (l.key == key) return l.label;
  }
  return {};
}

std::string joined(std::string_view a, std::string_view b) {
  std::string s;
  s.reserve(a.size() + kSeparator.size() + b.size());
  s.append(a).append(kSeparator).append(b);
  return s;
}

}  // namespace

// Band 1 keys are matched whole and before the digit test, since they follow no pattern. For the
// others "ring2WindowLow" splits into band 2 and field "WindowLow", giving {2, "Low"}.
RingingControl ringingControl(std::string_view key) {
  if (auto label = find(kFirstBand, key); !label.empty()) return {1, label};
  if (key == "ring2Present") return {2, "Present"};
  if (key == "ring3Present") return {3, "Present"};
  // The length test comes first so that reading key[4] stays in bounds and the field name is not
  // empty.
  if (key.size() > 5 && key.starts_with("ring") && (key[4] == '2' || key[4] == '3')) {
    if (auto label = find(kBandFields, key.substr(5)); !label.empty()) return {key[4] - '0', label};
  }
  return {};
}

std::string controlLabel(const ParamDescriptor& d) {
  if (auto rename = find(kRenames, d.key); !rename.empty()) return std::string(rename);
  if (auto ring = ringingControl(d.key); ring.band != 0) return std::string(ring.role);
  // The key is cut by position: "mod1Depth" gives digit '1' and field "Depth", shown as "M1
  // Amount". This holds only for one-digit slots.
  if (d.group == "Modulation" && d.key.size() > 4) {
    if (auto field = find(kModulatorFields, d.key.substr(4)); !field.empty()) {
      std::string s = "M";
      s.push_back(d.key[3]);
      s.push_back(' ');
      s.append(field);
      return s;
    }
  }
  return std::string(d.label);
}

// A target is shown away from its section, so its group or band goes in front, as in "Ringing 2 ·
// Low".
std::string modulationTargetLabel(const ParamDescriptor& d) {
  // Renamed controls keep the descriptor's label here, not the new name.
  if (!find(kRenames, d.key).empty()) return joined(d.group, d.label);
  if (d.key == "feedbackOffsetX") return joined("Feedback", "Off X");
  if (d.key == "feedbackOffsetY") return joined("Feedback", "Off Y");
  if (d.key == "feedbackFlow") return joined("Feedback", "Flow");
  if (auto ring = ringingControl(d.key); ring.band != 0) {
    std::string band = "Ringing ";
    // Works for single-digit bands only; ringingControl returns 1 to 3.
    band.push_back(static_cast<char>('0' + ring.band));
    return joined(band, ring.role);
  }
  return joined(d.group, controlLabel(d));
}

}  // namespace orvelune

/*
 * Turns a version and a build identifier into the text to display. A build such as "beta.4" on
 * version 1.2.3 becomes "1.2.3 beta 4"; when either part doesn't fit that pattern, display_version
 * falls back to the plain version. Only display_version trims the build, so labelled expects it
 * without surrounding space.
 */
#include "ov_model/model/release_id.h"

#include <algorithm>

#include "unicode_text.h"

namespace ov_model::release_id {
namespace {

bool digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool three_part_version(std::string_view version) {
  for (int part = 0; part < 3; ++part) {
    const std::size_t dot = version.find('.');
    const std::string_view piece = part < 2 ? version.substr(0, dot) : version;
    if (!digits(piece) || (part < 2 && dot == std::string_view::npos)) return false;
    if (part < 2) version.remove_prefix(dot + 1);
  }
  return true;
}

std::string trimmed(std::string_view text) {
  const std::u32string t = unicode::decode(text);
  return unicode::encode(unicode::trim(t, unicode::is_white_space));
}

}  // namespace

std::optional<std::string> labelled(std::string_view version, std::string_view build) {
  constexpr std::string_view kBeta = "beta.";
  if (!build.starts_with(kBeta)) return std::nullopt;
  const std::string_view number = build.substr(kBeta.size());
  // The digits test comes first because it rejects an empty number, which front() may not be
  // called on. Leading zeros are refused, so neither "beta.0" nor "beta.04" gets a label.
  if (!digits(number) || number.front() == '0' || !three_part_version(version)) return std::nullopt;
  return std::string(version) + " beta " + std::string(number);
}

std::string display_version(std::string_view version, std::string_view build) {
  const std::string id = trimmed(build);
  if (!id.empty())
    if (auto label = labelled(version, id)) return *label;
  return std::string(version);
}

}  // namespace ov_model::release_id

/*
 * Reads a bundle's version from the property list in its Contents folder. bundle_version() gets
 * the list's strings from read_info_plist() and turns the build text into a comparable number with
 * build_number(). A list that cannot be read gives no version at all, while missing entries get
 * placeholders.
 */
#include <QFile>
#include <QXmlStreamReader>
#include <charconv>

#include "ov_views/shell/setup/plugins.h"

namespace ov_views::shell::setup::plugins {
std::optional<std::vector<std::pair<std::string, std::string>>> read_info_plist(const std::filesystem::path& file) {
  QFile input(QString::fromStdString(file.string()));
  // An information list is a few hundred bytes; a huge one is not ours.
  if (!input.open(QIODevice::ReadOnly) || input.size() > 1 << 20) return std::nullopt;
  QXmlStreamReader reader(&input);
  if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist")) return std::nullopt;
  if (!reader.readNextStartElement() || reader.name() != QLatin1String("dict")) return std::nullopt;

  std::vector<std::pair<std::string, std::string>> strings;
  std::optional<std::string> key;
  // Pairs a key with the string straight after it. Any other value is skipped whole, nested
  // dictionaries included, and clears the key so that it cannot attach to a later string.
  while (reader.readNextStartElement()) {
    if (reader.name() == QLatin1String("key")) {
      key = reader.readElementText().toStdString();
    } else if (reader.name() == QLatin1String("string") && key) {
      strings.emplace_back(*key, reader.readElementText().toStdString());
      key.reset();
    } else {
      reader.skipCurrentElement();
      key.reset();
    }
  }
  // Malformed XML discards the pairs already gathered.
  if (reader.hasError()) return std::nullopt;
  return strings;
}

std::int64_t build_number(std::string_view text) {
  const bool plus = !text.empty() && text.front() == '+';
  // from_chars takes a minus but no plus, so one plus is removed first. "+12" gives 12 and "-3"
  // gives -3; "+-3", "1.2" and numbers too large give 0.
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && (text.front() == '+' || text.front() == '-'))) return 0;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::optional<BundleVersion> bundle_version(const std::filesystem::path& bundle) {
  const auto strings = read_info_plist(bundle / "Contents" / "Info.plist");
  if (!strings) return std::nullopt;
  const auto find = [&](std::string_view key) -> std::optional<std::string> {
    for (const auto& [name, value] : *strings)
      if (name == key) return value;
    return std::nullopt;
  };
  const std::optional<std::string> short_version = find("CFBundleShortVersionString");
  const std::optional<std::string> build = find("CFBundleVersion");
  // Reads like "2.1 (45)", or "? (0)" when both entries are missing.
  return BundleVersion{short_version.value_or("?") + " (" + build.value_or("0") + ")",
                       build ? build_number(*build) : 0};
}

}  // namespace ov_views::shell::setup::plugins

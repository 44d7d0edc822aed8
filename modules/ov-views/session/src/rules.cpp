/*
 * Turns path and URL text into names and open requests without touching the disk. The path helpers
 * cut out the last component at the final slash and judge its extension. On top of them, parse_url
 * tries file URLs, the app's own scheme, foreign schemes and plain paths, in that order. Text that
 * fits none of its targets comes back as Ignored rather than as an error. No state is kept, so
 * calls may come in any order.
 */
#include "ov_views/shell/session_ui/rules.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "ov_model/session/asset.h"

namespace ov_views::shell::session_ui {
namespace {

std::string_view last_component(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_name(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

// The extension after the name's last dot, unless that dot leads the name.
std::optional<std::string_view> extension_of(std::string_view name) {
  if (!is_name(name)) return std::nullopt;
  const auto dot = name.rfind('.');
  // A leading dot marks a hidden name, so ".hidden" has no extension, while "clip." has an empty
  // one.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equal_any_case(std::string_view a, std::string_view b) {
  // The size check must come first: std::equal reads as many bytes from b as a holds.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool starts_with_any_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_any_case(text.substr(0, prefix.size()), prefix);
}

bool ends_with_any_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equal_any_case(text.substr(text.size() - suffix.size()), suffix);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A malformed escape such as "%4" or "%zz" stays in the text as written.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(char(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  // Made valid UTF-8 after all bytes are joined, since one character can span two escapes, as in
  // "%C3%A9".
  return ov_model::session::lossy_utf8(bytes);
}

UrlTarget page_target(std::string_view rest) {
  const auto end = rest.find_first_of("#/?");
  std::string page(rest.substr(0, end));
  std::transform(page.begin(), page.end(), page.begin(), ascii_lower);
  // The editor plug-ins are installed from the updates page.
  if (page == "updates" || page == "plugin") return SetupPage::Updates;
  return Ignored{};
}

}  // namespace

bool has_extension(std::string_view path, std::string_view extension, bool any_case) {
  const auto found = extension_of(last_component(path));
  if (!found) return false;
  return any_case ? equal_any_case(*found, extension) : *found == extension;
}

std::string session_path(std::string_view path) {
  std::string result(path);
  // "take.v2" becomes "take.v2.orvelune". The case must match, so "Show.ORVELUNE" gains the suffix
  // too.
  if (!has_extension(path, "orvelune", false)) result += ".orvelune";
  return result;
}

std::string file_name(std::string_view path) {
  const auto name = last_component(path);
  return is_name(name) ? ov_model::session::lossy_utf8(name) : std::string();
}

std::string file_stem(std::string_view path) {
  const auto name = last_component(path);
  // ".." is its own stem, whereas an empty last component or "." gives an empty string.
  if (!is_name(name)) return name == ".." ? std::string("..") : std::string();
  const auto dot = name.rfind('.');
  const auto stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  return ov_model::session::lossy_utf8(stem);
}

namespace {

// A session's name the rules above did not take stays unopened rather than
// being read as a picture.
UrlTarget other_file(std::string path) {
  // This also catches "/a/Show.ORVELUNE" from a file URL, which the exact-case test in parse_url
  // did not match.
  if (!path.starts_with('/') || ends_with_any_case(path, "orvelune")) return Ignored{};
  return MediaFile{std::move(path)};
}

}  // namespace

UrlTarget parse_url(std::string_view url) {
  constexpr std::string_view kFile = "file://";
  if (url.starts_with(kFile)) {
    std::string_view rest = url.substr(kFile.size());
    if (rest.starts_with("localhost")) rest.remove_prefix(9);
    std::string path = percent_decoded(rest);
    if (has_extension(path, "orvelune", false)) return SessionFile{std::move(path)};
    return other_file(std::move(path));
  }
  constexpr std::string_view kScheme = "orvelune:";
  if (starts_with_any_case(url, kScheme)) {
    // Every slash after the colon is skipped, whatever the scheme's case:
    // "orvelune:///updates" names the same page as "Orvelune:///updates".
    std::string_view rest = url.substr(kScheme.size());
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return page_target(rest);
  }
  // Must precede the extension test, or a web address ending in ".orvelune" would be taken for a
  // local session.
  if (url.find("://") != std::string_view::npos) return Ignored{};
  // A plain session path takes any case and may be relative, while other_file refuses a relative
  // one.
  if (has_extension(url, "orvelune", true)) return SessionFile{std::string(url)};
  return other_file(std::string(url));
}

}  // namespace ov_views::shell::session_ui

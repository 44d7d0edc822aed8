// The naming rules of session files, dropped files and the URLs handed to
// the application. Plain functions of their text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ov_views/shell/views.h"

namespace ov_views::shell::session_ui {

// The path with ".orvelune" appended to its file name unless the name
// already ends in exactly that extension (case-sensitive; a name's leading
// dot starts no extension). The folder part never changes.
std::string session_path(std::string_view path);

// Whether the last component's extension is `extension`; compared exactly,
// or in any ASCII case with `any_case`.
bool has_extension(std::string_view path, std::string_view extension, bool any_case);

// The last path component, invalid UTF-8 replaced; empty for a path that
// ends in a separator, "." or "..".
std::string file_name(std::string_view path);
// The file name without its last extension; a name without a dot, one whose
// only dot leads and ".." stay whole.
std::string file_stem(std::string_view path);

struct SessionFile {
  std::string path;
  bool operator==(const SessionFile&) const = default;
};
struct Ignored {
  bool operator==(const Ignored&) const = default;
};
// Any other file: a picture, a movie or a look, opened as a drop opens it.
struct MediaFile {
  std::string path;
  bool operator==(const MediaFile&) const = default;
};
using UrlTarget = std::variant<Ignored, SessionFile, SetupPage, MediaFile>;

// file:// URLs and absolute paths of session files and of other files, and
// the application's "orvelune:" pages; everything else is ignored, as is a
// name that ends in "orvelune" in another case or with no stem.
UrlTarget parse_url(std::string_view url);

}  // namespace ov_views::shell::session_ui

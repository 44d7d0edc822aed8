/*
 * Stores where a media file is, both as a full path and relative to the session's folder, and
 * finds it again later. Asset::create splits both paths into normalized pieces and keeps the rest
 * when the folder's pieces lead the file's. Asset::resolved tries that relative path against the
 * current session folder and falls back to the stored full path. Normalizing works on the text
 * alone, while resolved also asks the disk whether a candidate exists.
 */
#include "ov_model/session/asset.h"

#include <unicode/utf8.h>

#include <system_error>
#include <vector>

namespace ov_model::session {
namespace {

// A path as its pieces; a leading "/" is a piece of its own, the root.
std::vector<std::string> normalized_pieces(std::string_view text) {
  // "/a/./b/../c" gives "/", "a", "c". A ".." with nothing left to remove is dropped, so "../x"
  // gives "x" and "/.." stays at the root.
  std::vector<std::string> pieces;
  const bool rooted = !text.empty() && text.front() == '/';
  if (rooted) pieces.emplace_back("/");
  std::size_t start = 0;
  // start may equal the size, which gives one empty piece that is skipped; end + 1 then ends the
  // loop.
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      if (!pieces.empty() && pieces.back() != "/") pieces.pop_back();
      continue;
    }
    pieces.emplace_back(piece);
  }
  return pieces;
}

// Pieces "/", "a", "c" join to "/a/c", and from index 2 to "c".
std::string join(const std::vector<std::string>& pieces, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < pieces.size(); ++i) {
    if (i == 0 && pieces[i] == "/") {
      out.push_back('/');
      continue;
    }
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(pieces[i]);
  }
  return out;
}

// The folder of a session file: everything before its last component, or
// nothing when the path has no last component other than the root.
std::optional<std::filesystem::path> session_folder(const std::optional<std::filesystem::path>& session_file) {
  if (!session_file) return std::nullopt;
  const std::string& text = session_file->native();
  // The last component, ignoring trailing separators and "." pieces.
  std::size_t end = text.size();
  while (true) {
    while (end > 0 && text[end - 1] == '/') --end;
    if (end == 0) return std::nullopt;
    std::size_t start = text.rfind('/', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    // For "/a/b/." the final "." is stepped over, "b" becomes the last component and the result is
    // "/a/".
    if (std::string_view(text).substr(start, end - start) == "." && start > 0) {
      end = start;
      continue;
    }
    // A bare "x.json" gives an empty path, which is still a folder, unlike nullopt.
    return std::filesystem::path(text.substr(0, start));
  }
}

bool file_exists(const std::filesystem::path& path) {
  // With the error code overload, a failed lookup counts as missing instead of throwing.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_drive_path(std::string_view s) {
  return s.size() >= 3 && is_ascii_letter(s[0]) && s[1] == ':' && is_separator(s[2]);
}

// Refusing "?" and "." keeps prefixes such as "\\?\" and "\\.\" from passing as a server name.
bool is_share_name(std::string_view name) { return !name.empty() && name != ".." && name != "." && name != "?"; }

// "server" separator "share" [anything].
bool is_network_path(std::string_view s) {
  std::size_t server_end = 0;
  while (server_end < s.size() && !is_separator(s[server_end])) ++server_end;
  if (server_end == s.size()) return false;
  std::size_t share_end = server_end + 1;
  while (share_end < s.size() && !is_separator(s[share_end])) ++share_end;
  // "nas\media\x" passes; "nas\" fails because its share is empty.
  return is_share_name(s.substr(0, server_end)) &&
         is_share_name(s.substr(server_end + 1, share_end - server_end - 1));
}

bool has_parent_piece(std::string_view text, std::string_view separators) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    // Only a whole piece counts: "a/../b" matches, "a..b" does not.
    if (text.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    // Moves i past the sequence, even an ill-formed one, so the loop advances; a negative c marks
    // bytes that become one U+FFFD.
    U8_NEXT(data, i, length, c);
    if (c < 0)
      out += "\xEF\xBF\xBD";
    else
      out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  return out;
}

// Symbolic links are not followed, so "link/.." is simply removed.
std::filesystem::path standardized(const std::filesystem::path& path) {
  return std::filesystem::path(join(normalized_pieces(path.native())));
}

bool is_absolute_asset_path(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return false;
  if (text.front() == '/') return true;
  if (is_drive_path(text)) return true;
  constexpr std::string_view kVerbatimUnc = "\\\\?\\UNC\\";
  constexpr std::string_view kVerbatim = "\\\\?\\";
  if (text.starts_with(kVerbatimUnc)) return is_network_path(text.substr(kVerbatimUnc.size()));
  // When no drive follows this prefix, the next test sees "?" as the server and refuses it.
  if (text.starts_with(kVerbatim) && is_drive_path(text.substr(kVerbatim.size()))) return true;
  if (text.starts_with("\\\\")) return is_network_path(text.substr(2));
  return false;
}

// Empty text passes, and only "/" separates here, so "..\x" passes too; callers cover both cases.
bool is_relative_asset_path(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  if (!text.empty() && text.front() == '/') return false;
  return !has_parent_piece(text, "/");
}

// File "/show/clips/a.mov" with session "/show/set.json" keeps "clips/a.mov" as its relative path;
// a file outside "/show" keeps just the full path.
Asset Asset::create(const std::filesystem::path& file,
                    const std::optional<std::filesystem::path>& session_file) {
  const std::vector<std::string> file_pieces = normalized_pieces(file.native());
  Asset asset{lossy_utf8(join(file_pieces)), std::nullopt};
  const auto folder = session_folder(session_file);
  if (!folder) return asset;
  const std::vector<std::string> folder_pieces = normalized_pieces(folder->native());
  if (folder_pieces.size() > file_pieces.size()) return asset;
  // Comparing whole pieces keeps "/show2/a" from counting as inside "/show".
  for (std::size_t i = 0; i < folder_pieces.size(); ++i)
    if (folder_pieces[i] != file_pieces[i]) return asset;
  std::string remainder = lossy_utf8(join(file_pieces, folder_pieces.size()));
  // The remainder is empty when the file is the session folder itself.
  if (!remainder.empty() && is_relative_asset_path(remainder)) asset.relative_path = std::move(remainder);
  return asset;
}

std::filesystem::path Asset::resolved(const std::optional<std::filesystem::path>& session_file) const {
  const auto folder = session_folder(session_file);
  if (folder && relative_path && is_relative_asset_path(*relative_path)) {
    const std::string& relative = *relative_path;
    // Tried first, so media moved along with the session is found at its new place.
    const std::filesystem::path candidate = standardized(*folder / relative);
    if (file_exists(candidate)) return candidate;
    // Written on a system whose separator is the backslash.
    const bool portable = relative.find(':') == std::string::npos && relative.find('\0') == std::string::npos &&
                          !(relative.starts_with('/') || relative.starts_with('\\')) &&
                          !has_parent_piece(relative, "/\\");
    // "clips\a.mov" is retried as "clips/a.mov". The literal name came first, since a backslash is
    // legal in a file name here.
    if (portable) {
      std::string forward = relative;
      for (char& c : forward)
        if (c == '\\') c = '/';
      const std::filesystem::path converted = standardized(*folder / forward);
      if (file_exists(converted)) return converted;
    }
  }
  // Returned without an existence check, so it may name a missing file.
  return std::filesystem::path(path);
}

}  // namespace ov_model::session

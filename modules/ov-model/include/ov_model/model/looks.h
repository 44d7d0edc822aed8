// Library looks: the record, how built-in and user looks are made and
// named on disk, search matching, and the identity rules by which names and
// identifiers find a look.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_model/model/bank.h"

namespace ov_model::looks {

// A user look file the library could not read, and why.
struct SkippedLook {
  std::string file;  // the file's name in the user looks folder
  std::string why;
  bool operator==(const SkippedLook&) const = default;
};

struct Look {
  std::string id;  // "builtin:" or "user:" followed by the name
  std::string name;
  std::string category;
  std::vector<std::string> aliases;  // former names of a built-in look
  std::string summary;
  std::string family;
  std::string variant;
  std::vector<std::string> character;
  std::vector<std::string> uses;
  std::optional<std::filesystem::path> path;  // a user look's file
  Bank values{};
  bool featured = false;
  std::uint32_t featured_rank = 0;  // 1 first; 0 when not featured
  std::uint32_t emulation_order = 0;
  bool is_user = false;

  static Look built_in(const Preset& preset);
  static Look user(std::string name, const Bank& values, std::filesystem::path path);

  // The query, trimmed and lower-cased, is a substring of a descriptive text;
  // an empty query matches every look. The id is not searched.
  bool matches(std::string_view query) const;

  Look clone() const { return *this; }
};

// The file of a user look: the folder joined with the canonical
// decomposition of the name, "/" replaced by "-", and ".json".
std::filesystem::path user_look_path(const std::filesystem::path& folder, std::string_view name);

// Without Unicode white space at either end.
std::string trim_white_space(std::string_view name);

// Equal after upper-casing each character and canonical decomposition.
bool names_equal(std::string_view a, std::string_view b);
// Equal after canonical decomposition; case counts.
bool ids_equal(std::string_view a, std::string_view b);

// The first look of that name; else the first built-in look that had it as a
// former name.
std::optional<std::size_t> index_named(const std::vector<Look>& looks, std::string_view name);
// The first look with that id; else, for "builtin:" ids, the rest looked up
// as a name.
std::optional<std::size_t> index_of_id(const std::vector<Look>& looks, std::string_view id);

// `ids` with every id equal to `old_id` replaced by `new_id`.
std::vector<std::string> replace_look_references(std::vector<std::string> ids, std::string_view old_id,
                                                 std::string_view new_id);

// The look files of a user looks folder listing, in natural order of their
// names: a non-empty stem and the extension "json" exactly.
std::vector<std::filesystem::path> user_look_files(std::vector<std::filesystem::path> entries);

}  // namespace ov_model::looks

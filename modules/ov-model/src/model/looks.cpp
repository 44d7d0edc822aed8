/*
 * Builds look records from engine presets or user files, and settles which look a name, an id or a
 * search text means. Text is decoded to code points, changed there and encoded again, so case and
 * accent rules work on characters, not bytes. The functions keep no state of their own. The caller
 * owns the list, and an index returned here holds only until that list is reordered or shortened.
 */
#include "ov_model/model/looks.h"

#include <algorithm>

#include "ov_model/model/natural_order.h"
#include "unicode_text.h"

namespace ov_model::looks {
namespace {

// Trimming stops at a line break, which is part of what the user typed.
bool trimmable(char32_t c) { return c != U'\n' && c != U'\r' && unicode::is_white_space(c); }

std::string lowered(std::string_view text) { return unicode::encode(unicode::lower_each(unicode::decode(text))); }

// Only the text is lowered; the query must come in already lowered, as matches passes it.
bool contains(std::string_view text, std::string_view query) { return lowered(text).find(query) != std::string::npos; }

bool any_contains(const std::vector<std::string>& texts, std::string_view query) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return contains(text, query); });
}

}  // namespace

Look Look::built_in(const Preset& preset) {
  Look look;
  look.id = "builtin:" + preset.name;
  look.name = preset.name;
  look.category = preset.category;
  look.aliases = preset.aliases;
  look.summary = preset.summary;
  look.family = preset.family;
  look.variant = preset.variant;
  look.character = preset.character;
  look.uses = preset.uses;
  look.values = preset.values;
  look.featured = preset.featured != 0;
  look.featured_rank = preset.featured;
  look.emulation_order = preset.emulation_order;
  return look;
}

Look Look::user(std::string name, const Bank& values, std::filesystem::path path) {
  Look look;
  // The id is built before the name is moved out, since a moved-from string no longer has a known
  // value.
  look.id = "user:" + name;
  look.name = std::move(name);
  look.category = "My Looks";
  look.summary = "Saved look.";
  look.path = std::move(path);
  look.values = values;
  look.is_user = true;
  return look;
}

bool Look::matches(std::string_view query) const {
  const std::u32string q = unicode::decode(query);
  const std::string needle = unicode::encode(unicode::lower_each(unicode::trim(q, trimmable)));
  if (needle.empty()) return true;
  return contains(name, needle) || contains(category, needle) || contains(summary, needle) ||
         contains(family, needle) || contains(variant, needle) || any_contains(character, needle) ||
         any_contains(uses, needle) || any_contains(aliases, needle);
}

std::filesystem::path user_look_path(const std::filesystem::path& folder, std::string_view name) {
  std::string file(name);
  // "A/B" becomes "A-B.json", so a slash cannot lead into another folder. Decomposing the name
  // gives one file whether an accented letter was typed as one code point or two.
  std::replace(file.begin(), file.end(), '/', '-');
  return folder / (unicode::encode(unicode::nfd(unicode::decode(file))) + ".json");
}

std::string trim_white_space(std::string_view name) {
  return unicode::encode(unicode::trim(unicode::decode(name), unicode::is_white_space));
}

bool names_equal(std::string_view a, std::string_view b) {
  return unicode::nfd(unicode::upper_each(unicode::decode(a))) == unicode::nfd(unicode::upper_each(unicode::decode(b)));
}

bool ids_equal(std::string_view a, std::string_view b) {
  // Letter case counts here, unlike in names_equal: "user:VHS" and "user:Vhs" are different ids.
  return a == b || unicode::nfd(unicode::decode(a)) == unicode::nfd(unicode::decode(b));
}

std::optional<std::size_t> index_named(const std::vector<Look>& looks, std::string_view name) {
  // All names are tried before any alias, so a look that really bears the name wins over an
  // earlier one that only has it as an alias.
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (names_equal(looks[i].name, name)) return i;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    if (looks[i].is_user) continue;
    for (const std::string& alias : looks[i].aliases)
      if (names_equal(alias, name)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> index_of_id(const std::vector<Look>& looks, std::string_view id) {
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (ids_equal(looks[i].id, id)) return i;
  constexpr std::string_view kBuiltIn = "builtin:";
  // An id without an exact match is tried as a name or alias, so "builtin:Old" still finds a
  // preset that lists "Old" among its aliases. Other ids get no second try.
  if (id.starts_with(kBuiltIn)) return index_named(looks, id.substr(kBuiltIn.size()));
  return std::nullopt;
}

std::vector<std::string> replace_look_references(std::vector<std::string> ids, std::string_view old_id,
                                                 std::string_view new_id) {
  for (std::string& id : ids)
    if (ids_equal(id, old_id)) id = new_id;
  return ids;
}

std::vector<std::filesystem::path> user_look_files(std::vector<std::filesystem::path> entries) {
  // The ending must be exactly "json": "A.JSON" is left out, and so is a bare ".json", whose only
  // dot comes first.
  std::erase_if(entries, [](const std::filesystem::path& entry) {
    const std::string name = entry.filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 || name.substr(dot + 1) != "json";
  });
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return model::extensions::natural_compare(a.filename().string(), b.filename().string()) < 0;
  });
  return entries;
}

}  // namespace ov_model::looks

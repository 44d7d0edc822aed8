/*
 * Filters the model's looks, groups them into titled sections, folds families into cards and
 * numbers the cards as grid slots. card_sections runs the first three stages in that order and its
 * result feeds tile_slots. Entries and cards point into the caller's look vector, so that vector
 * must stay alive and unchanged while they are in use. Look indices always refer to the model's
 * list, never to a position within a section.
 */
#include "ov_views/shell/library/sections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ov_model/model/natural_order.h"
#include "ov_views/shell/library/chrome_rules.h"

namespace ov_views::shell::library {

namespace {

// Reference charts stay out of the everyday collections.
bool reference_only(const Look& look) { return look.uses.size() == 1 && look.uses.front() == "Reference"; }

// The result follows the order of the ids, not of the looks, so favourites and recent looks keep
// their own order. Ids without a visible look are skipped, and a null list gives an empty result.
std::vector<Entry> picked_by_ids(const std::vector<Entry>& visible, const std::vector<std::string>* ids) {
  std::vector<Entry> out;
  if (ids == nullptr) return out;
  for (const auto& id : *ids) {
    const auto found = std::find_if(visible.begin(), visible.end(), [&](const Entry& e) { return e.look->id == id; });
    if (found != visible.end()) out.push_back(*found);
  }
  return out;
}

std::vector<Entry> where(const std::vector<Entry>& visible, auto keep) {
  std::vector<Entry> out;
  std::copy_if(visible.begin(), visible.end(), std::back_inserter(out), keep);
  return out;
}

std::vector<Entry> my_looks(const std::vector<Entry>& visible) {
  auto out = where(visible, [](const Entry& e) { return e.look->is_user; });
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    return ov_model::model::extensions::natural_compare(a.look->name, b.look->name) < 0;
  });
  return out;
}

// Rank 0 means not featured; the others sort with the lowest rank first, and equal ranks stay in
// model order.
std::vector<Entry> featured(const std::vector<Entry>& visible) {
  auto out = where(visible, [](const Entry& e) { return e.look->featured_rank != 0; });
  std::stable_sort(out.begin(), out.end(),
                   [](const Entry& a, const Entry& b) { return a.look->featured_rank < b.look->featured_rank; });
  return out;
}

// Works like the featured list, with 0 marking a look that is not part of the emulation order.
std::vector<Entry> emulation(const std::vector<Entry>& visible) {
  auto out = where(visible, [](const Entry& e) { return e.look->emulation_order != 0; });
  std::stable_sort(out.begin(), out.end(),
                   [](const Entry& a, const Entry& b) { return a.look->emulation_order < b.look->emulation_order; });
  return out;
}

// Categories come out in the order they first appear in the full look list, so section order does
// not shift as a search narrows the visible looks.
std::vector<std::string> categories(const std::vector<Look>& looks) {
  std::vector<std::string> out;
  for (const auto& look : looks)
    if (std::find(out.begin(), out.end(), look.category) == out.end()) out.push_back(look.category);
  return out;
}

// Appends one section per category, empty ones included; sections() drops those at the end. Looks
// with an emulation order are left out, as they belong to the Emulation section.
void category_sections(std::vector<Section>& out, const std::vector<Look>& looks, const std::vector<Entry>& visible,
                       bool with_my_looks, auto keep) {
  for (const auto& category : categories(looks)) {
    // Skipped where the caller has already added its own sorted "My Looks" section, which would
    // otherwise appear twice.
    if (!with_my_looks && category == "My Looks") continue;
    out.push_back({category, where(visible, [&](const Entry& e) {
                     return e.look->category == category && e.look->emulation_order == 0 && keep(e);
                   })});
  }
}

}  // namespace

std::string trimmed_query(std::string_view search) { return ov_model::looks::trim_white_space(search); }

std::vector<Entry> visible_looks(const std::vector<Look>& looks, const LibraryQuery& query) {
  std::vector<Entry> out;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const Look& look = looks[i];
    if (look.name == "Clean Slate") continue;
    // Looks used only as reference charts appear under these two filters or once something is
    // typed in the search.
    if (reference_only(look) && query.filter != "Reference" && query.filter != "Emulation" && query.search.empty())
      continue;
    if (!look.matches(query.search)) continue;
    // The address of the element in the vector, not of a copy: adding to or reallocating the looks
    // would leave it dangling.
    out.push_back({i, &look});
  }
  return out;
}

std::vector<Section> sections(const std::vector<Look>& looks, const LibraryQuery& query) {
  const auto visible = visible_looks(looks, query);
  // A search with real text covers the whole library whatever the filter; one of white space alone
  // leaves the filter in force.
  const std::string_view filter = trimmed_query(query.search).empty() ? query.filter : std::string_view("All");
  const auto everything = [](const Entry&) { return true; };
  std::vector<Section> out;
  if (filter == "All") {
    // Without a search, a look may appear in several sections, such as Favourites and its
    // category. Search results leave out the personal and featured groups, so each match is listed
    // once.
    if (query.search.empty()) {
      out.push_back({"Favourites", picked_by_ids(visible, query.favourites)});
      out.push_back({"Recent", picked_by_ids(visible, query.recent)});
      out.push_back({"My Looks", my_looks(visible)});
      out.push_back({"Featured", featured(visible)});
      out.push_back({"Emulation", emulation(visible)});
      category_sections(out, looks, visible, false, everything);
    } else {
      out.push_back({"Emulation", emulation(visible)});
      category_sections(out, looks, visible, true, everything);
    }
  } else if (filter == "Featured") {
    out.push_back({"Featured", featured(visible)});
  } else if (filter == "Emulation") {
    out.push_back({"Emulation", emulation(visible)});
  } else if (filter == "Favourites") {
    out.push_back({"Favourites", picked_by_ids(visible, query.favourites)});
  } else if (filter == "Saved") {
    out.push_back({"My Looks", my_looks(visible)});
  } else if (filter == "Creative") {
    category_sections(out, looks, visible, true,
                      [](const Entry& e) { return !e.look->is_user && e.look->name != "Clean Scanlines"; });
  } else {
    // Any other filter is taken as a use case and matched exactly against the looks' uses. An
    // unknown one matches nothing and so yields no section.
    auto used = where(visible, [&](const Entry& e) {
      return std::find(e.look->uses.begin(), e.look->uses.end(), filter) != e.look->uses.end();
    });
    // Rank 0 would sort first, so looks without a rank are given 999 to follow the featured ones.
    const auto rank = [](const Entry& e) { return e.look->featured_rank == 0 ? 999u : e.look->featured_rank; };
    std::stable_sort(used.begin(), used.end(), [&](const Entry& a, const Entry& b) { return rank(a) < rank(b); });
    out.push_back({std::string(filter), std::move(used)});
  }
  std::erase_if(out, [](const Section& s) { return s.looks.empty(); });
  return out;
}

// A look without a family gets a card to itself. A family gets one card, placed where its first
// member stands in the section, holding just the members that the section contains.
std::vector<Card> cards(const std::vector<Look>& looks, const Section& section, std::size_t current) {
  std::vector<Card> out;
  std::vector<std::string_view> families;
  const auto in_section = [&](std::size_t index) {
    return std::any_of(section.looks.begin(), section.looks.end(), [&](const Entry& e) { return e.index == index; });
  };
  for (const Entry& entry : section.looks) {
    const std::string& family = entry.look->family;
    if (family.empty()) {
      out.push_back({{entry}, entry.index, entry.look});
      continue;
    }
    if (std::find(families.begin(), families.end(), family) != families.end()) continue;
    families.push_back(family);
    std::vector<Entry> variants;
    for (std::size_t i = 0; i < looks.size(); ++i)
      if (looks[i].family == family && in_section(i)) variants.push_back({i, &looks[i]});
    const auto rank = [](const Entry& e) {
      return e.look->featured_rank == 0 ? std::numeric_limits<std::uint32_t>::max() : e.look->featured_rank;
    };
    // Collected in look order, so a stable sort breaks ties by index.
    std::stable_sort(variants.begin(), variants.end(), [&](const Entry& a, const Entry& b) { return rank(a) < rank(b); });
    // The current look represents its family when it is among the variants, so the card shows what
    // is in use; otherwise the best ranked one does. There is always a front, since the entry that
    // led here is itself a variant.
    const auto shown = std::find_if(variants.begin(), variants.end(), [&](const Entry& e) { return e.index == current; });
    // Copied before the variants are moved into the card, so the index and look below remain
    // valid.
    const Entry representative = shown != variants.end() ? *shown : variants.front();
    out.push_back({std::move(variants), representative.index, representative.look});
  }
  return out;
}

std::vector<CardSection> card_sections(const std::vector<Look>& looks, const LibraryQuery& query) {
  std::vector<CardSection> out;
  for (const auto& section : sections(looks, query)) out.push_back({section.title, cards(looks, section, query.current)});
  return out;
}

std::vector<TileSlot> tile_slots(const std::vector<CardSection>& sections, std::size_t columns) {
  // Zero columns would divide by zero below.
  columns = std::max<std::size_t>(columns, 1);
  std::vector<TileSlot> out;
  std::size_t first_row = 0;
  for (const auto& section : sections) {
    for (std::size_t n = 0; n < section.cards.size(); ++n) {
      const Card& card = section.cards[n];
      // The section title is part of the key because the same look can have a tile in more than
      // one section; the id alone would clash.
      out.push_back({section.title + "/" + card.look->id, card.index, first_row + n / columns, n % columns});
    }
    // Rounds up, so that a partly filled last row still counts and the next section starts on a
    // fresh one: 5 cards in 3 columns take (5 + 2) / 3 = 2 rows.
    first_row += (section.cards.size() + columns - 1) / columns;
  }
  return out;
}

// Looks that share an id resolve to the first of them, so the position matches however the look
// was reached. An index past the list gives 0.
std::size_t current_position(const std::vector<Look>& looks, std::size_t look_index) {
  if (look_index >= looks.size()) return 0;
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i].id == looks[look_index].id) return i;
  return look_index;
}

// Compares position by position, so the look needs at least as many values as the program.
// Positions in `kept` may differ freely; the first other difference ends the search.
bool look_modified(const ov_model::Bank& program, const Look& look, const std::vector<std::size_t>& kept) {
  for (std::size_t i = 0; i < program.size(); ++i) {
    if (std::abs(program[i] - look.values[i]) <= 1e-6) continue;
    if (std::find(kept.begin(), kept.end(), i) != kept.end()) continue;
    return true;
  }
  return false;
}

namespace {

// The groove, the glass's inset and margins, the looks' padding and the
// scroll bar beside the grid.
constexpr double kChromeWidth = 48;

}  // namespace

Grid grid_for(double width) {
  Grid grid;
  // The tiles never come out wider than the narrowest sidebar holds: wider,
  // the scroll area would cut their right edge.
  grid.content_width = std::max(width - kChromeWidth, kLibraryMinWidth - kChromeWidth);
  // A column needs 170 px plus a 12 px gap, and the last has no gap, hence the added 12. A width
  // of 400 leaves 352: 364 / 182 gives 2 columns of (352 - 12) / 2 = 170 px. At 200 the division
  // gives 0, raised to 1.
  grid.columns = std::max<std::size_t>(1, std::size_t(std::floor((grid.content_width + 12) / 182)));
  grid.tile_width = (grid.content_width - double(grid.columns - 1) * 12) / double(grid.columns);
  return grid;
}

}  // namespace ov_views::shell::library

// What the look library shows for a browse filter and a search: the visible
// looks, their titled sections, one card per look family within a section,
// and the keyboard slots of the grid the cards are laid out in. Computed from
// scratch on every render; nothing here keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ov_model/model/bank.h"
#include "ov_model/model/looks.h"

namespace ov_views::shell::library {

using ov_model::looks::Look;

// A look and its place in the model's look list.
struct Entry {
  std::size_t index = 0;
  const Look* look = nullptr;
};

struct Section {
  std::string title;
  std::vector<Entry> looks;
};

// One tile: a look, or the looks of a family visible in its section.
struct Card {
  std::vector<Entry> variants;
  std::size_t index = 0;  // the representative's look index
  const Look* look = nullptr;
};

struct CardSection {
  std::string title;
  std::vector<Card> cards;
};

// A keyboard slot of the grid; rows are counted through all sections.
struct TileSlot {
  std::string key;  // "{section}/{look id}"
  std::size_t look_index = 0;
  std::size_t row = 0;
  std::size_t column = 0;
  bool operator==(const TileSlot&) const = default;
};

struct LibraryQuery {
  std::string_view filter;       // the browse filter
  std::string_view search;       // as typed
  const std::vector<std::string>* favourites = nullptr;
  const std::vector<std::string>* recent = nullptr;
  std::size_t current = 0;       // the current position
};

// The search text without Unicode white space at either end.
std::string trimmed_query(std::string_view search);

// The looks kept for the query, in model order.
std::vector<Entry> visible_looks(const std::vector<Look>& looks, const LibraryQuery& query);

// The non-empty sections, in display order.
std::vector<Section> sections(const std::vector<Look>& looks, const LibraryQuery& query);

// The cards of one section; families collapse once per section.
std::vector<Card> cards(const std::vector<Look>& looks, const Section& section, std::size_t current);

std::vector<CardSection> card_sections(const std::vector<Look>& looks, const LibraryQuery& query);

// The slots of the cards laid out `columns` wide, in card order.
std::vector<TileSlot> tile_slots(const std::vector<CardSection>& sections, std::size_t columns);

// The first look whose id equals the current look's.
std::size_t current_position(const std::vector<Look>& looks, std::size_t look_index);

// Whether any value outside `kept` differs from the look's by more than
// 1e-6.
bool look_modified(const ov_model::Bank& program, const Look& look, const std::vector<std::size_t>& kept);

// The grid for a sidebar `width` wide.
struct Grid {
  double content_width = 0;
  std::size_t columns = 1;
  double tile_width = 0;
  bool operator==(const Grid&) const = default;
};
Grid grid_for(double width);

}  // namespace ov_views::shell::library

// Finding controls by typing: a prepared search record per parameter and the
// test that ranks each record against a query.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ov_model/model/bank.h"

namespace ov_model::control_search {

// Search words: canonical decomposition, marks dropped, lower case, "ß" as
// "ss" and final sigma as sigma, then the runs of letters and digits joined
// by single spaces.
std::string normalize(std::string_view text);

// The raw description of one control.
struct Entry {
  std::string key;
  std::string label;
  std::string stage;
  std::string section;  // the stage name under which the control is also found
  std::string hint;
  std::vector<std::string> words;  // extra search words
};

// An entry with its texts normalised once.
struct IndexedEntry {
  std::string key;
  std::string key_text;
  std::string label_text;
  std::vector<std::string> word_texts;
  std::string primary_text;  // label, key, the key split at case changes, words
  std::string filter_text;   // primary text, stage and section
  std::string full_text;     // filter text and hint

  static IndexedEntry from(const Entry& entry);
};

// "feedbackKey" → "feedback Key", "ring2Enabled" → "ring2 Enabled".
std::string split_at_case_changes(std::string_view key);

// Match classes, best first.
enum MatchClass : std::uint8_t {
  Exact = 0,       // label, key or extra word equals the query
  Prefix = 1,      // one of them starts with it
  Primary = 2,     // every word in the label, key or extra words
  Elsewhere = 3,   // found in the stage or section
  HelpText = 4,    // found only in the help text
};

struct Match {
  std::string key;
  std::uint8_t match_class = Exact;

  bool operator==(const Match&) const = default;
};

// A query as the match test reads it.
struct Query {
  std::string normalized;
  std::string compact;  // without spaces
  std::vector<std::string> words;

  static Query prepare(std::string_view text);
};

// The match test: none unless every query word occurs in the entry's filter
// text; else the entry's key with its class 0 … 3.
std::optional<Match> match(const IndexedEntry& entry, const Query& query);

class ControlSearchIndex {
 public:
  explicit ControlSearchIndex(const std::vector<Entry>& entries);
  // Every parameter of the core's table, in identifier order.
  static ControlSearchIndex from_core(const Core& core);

  // Matches in index order, not sorted by class. With `allowed`, only those
  // keys are candidates. When nothing matches through label, key, words,
  // stage or section, the entries whose help text holds every word answer
  // with class 4.
  std::vector<Match> matches(std::string_view query, const std::set<std::string>* allowed = nullptr) const;

  const std::vector<IndexedEntry>& entries() const { return entries_; }

 private:
  std::vector<IndexedEntry> entries_;
};

}  // namespace ov_model::control_search

/*
 * Finds controls by typed text and says how well each one fits. Every entry's texts are normalized
 * once, when the index is built, and the query goes through the same normalize(), so plain
 * substring tests are enough while searching. A search ranks by names, alternate words and
 * sections first, and turns to the help texts only when that finds nothing at all. Results stay in
 * index order and carry their rank; they are not sorted here.
 */
#include "ov_model/model/control_search.h"

#include <algorithm>

#include "ov_model/model/bank.h"
#include "unicode_text.h"

namespace ov_model::control_search {
namespace {

struct Section {
  std::string_view stage;
  std::string_view section;
};
// Section names for some descriptor groups. from_core() uses the group's own name as the section
// for a group that is not listed.
constexpr Section kSections[] = {{"Chroma", "Analog"}, {"Mask", "Screen"}, {"Phosphor", "Screen"}, {"Grain", "Camera"}};

struct Words {
  std::string_view key;
  std::vector<std::string_view> words;
};
// Alternate names by parameter key. They rank like the label, so "glow" is an Exact match for
// bloom.
const Words kWords[] = {
    {"sensorNoise", {"Sensor Grain", "Camera Grain"}},
    {"phosphorTexture", {"Screen Texture"}},
    {"maskGrain", {"Screen Grain"}},
    {"feedbackKey", {"Source Cover"}},
    {"bloom", {"Glow", "Highlight Glow"}},
};

std::vector<std::string> split_words(std::string_view normalized) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < normalized.size()) {
    std::size_t end = normalized.find(' ', start);
    if (end == std::string_view::npos) end = normalized.size();
    if (end > start) words.emplace_back(normalized.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

// Tests for substrings, not whole words. An empty word list passes for every text, so matches()
// deals with an empty query before it gets here.
bool contains_all(std::string_view text, const std::vector<std::string>& words) {
  return std::all_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != text.npos; });
}

}  // namespace

// Reduces text to folded letters and digits with one space between runs: "a--b " becomes "a b".
// Entries and queries must both pass through here, or their texts would not be comparable.
std::string normalize(std::string_view text) {
  std::u32string folded = unicode::folded(text);
  std::u32string expanded;
  expanded.reserve(folded.size());
  for (char32_t c : folded) {
    // The two spellings of a sharp s and the two small sigmas must end up equal, or a query typed
    // one way would miss a label written the other way.
    if (c == U'ß') {
      expanded += U"ss";
    } else {
      expanded.push_back(c == U'ς' ? U'σ' : c);
    }
  }
  std::u32string out;
  bool pending_space = false;
  for (char32_t c : expanded) {
    if (!unicode::is_alphanumeric(c)) {
      // A separator only notes that a space is due. It is written before the next kept character,
      // so the result has no leading or trailing space.
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(U' ');
    pending_space = false;
    out.push_back(c);
  }
  return unicode::encode(out);
}

// "phosphorTexture" becomes "phosphor Texture". A run of capitals stays together, because a space
// goes in only after a lower-case letter or a digit.
std::string split_at_case_changes(std::string_view key) {
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    if (i > 0 && c >= 'A' && c <= 'Z') {
      const char before = key[i - 1];
      if ((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9')) out += ' ';
    }
    out += c;
  }
  return out;
}

// Builds texts that contain one another: primary_text holds the names, filter_text adds stage and
// section, and full_text adds the hint. match() relies on this to widen its tests step by step.
IndexedEntry IndexedEntry::from(const Entry& entry) {
  IndexedEntry indexed;
  indexed.key = entry.key;
  indexed.key_text = normalize(entry.key);
  indexed.label_text = normalize(entry.label);
  std::string words_text;
  for (const std::string& word : entry.words) {
    indexed.word_texts.push_back(normalize(word));
    words_text = joined({words_text, indexed.word_texts.back()});
  }
  indexed.primary_text =
      joined({indexed.label_text, indexed.key_text, normalize(split_at_case_changes(entry.key)), words_text});
  indexed.filter_text = joined({indexed.primary_text, normalize(entry.stage), normalize(entry.section)});
  indexed.full_text = joined({indexed.filter_text, normalize(entry.hint)});
  return indexed;
}

// compact drops the spaces so that "sensor noise" can equal the normalized key "sensornoise".
Query Query::prepare(std::string_view text) {
  Query query;
  query.normalized = normalize(text);
  query.words = split_words(query.normalized);
  for (const std::string& word : query.words) query.compact += word;
  return query;
}

// Every word must occur in filter_text; then the strictest test that passes sets the rank. The
// alternate word "Glow" alone makes "glow" Exact, "glo" Prefix and "low" Primary. A match on stage
// or section only is Elsewhere. An empty query would be a Prefix of everything.
std::optional<Match> match(const IndexedEntry& entry, const Query& query) {
  if (!contains_all(entry.filter_text, query.words)) return std::nullopt;
  const std::string& q = query.normalized;
  const auto word_is = [&](auto test) { return std::any_of(entry.word_texts.begin(), entry.word_texts.end(), test); };
  if (entry.label_text == q || entry.key_text == query.compact ||
      word_is([&](const std::string& w) { return w == q; }))
    return Match{entry.key, Exact};
  if (entry.label_text.starts_with(q) || entry.key_text.starts_with(query.compact) ||
      word_is([&](const std::string& w) { return w.starts_with(q); }))
    return Match{entry.key, Prefix};
  if (contains_all(entry.primary_text, query.words)) return Match{entry.key, Primary};
  return Match{entry.key, Elsewhere};
}

ControlSearchIndex::ControlSearchIndex(const std::vector<Entry>& entries) {
  entries_.reserve(entries.size());
  for (const Entry& entry : entries) entries_.push_back(IndexedEntry::from(entry));
}

ControlSearchIndex ControlSearchIndex::from_core(const Core& core) {
  std::vector<Entry> entries;
  entries.reserve(kParameterCount);
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    const ParamDesc& desc = core.descriptor(param_at(i));
    Entry entry{desc.key, desc.label, desc.group, desc.group, desc.hint, {}};
    for (const Section& s : kSections)
      if (s.stage == desc.group) entry.section = s.section;
    for (const Words& w : kWords)
      if (w.key == desc.key) entry.words.assign(w.words.begin(), w.words.end());
    entries.push_back(std::move(entry));
  }
  return ControlSearchIndex(entries);
}

// A null allowed set admits all entries, an empty one none.
std::vector<Match> ControlSearchIndex::matches(std::string_view text, const std::set<std::string>* allowed) const {
  std::vector<const IndexedEntry*> candidates;
  for (const IndexedEntry& entry : entries_)
    if (!allowed || allowed->contains(entry.key)) candidates.push_back(&entry);

  const Query query = Query::prepare(text);
  std::vector<Match> found;
  if (query.normalized.empty()) {
    // A blank query lists everything; one made only of separators nothing.
    const std::u32string decoded = unicode::decode(text);
    if (!unicode::trim(decoded, unicode::is_white_space).empty()) return found;
    for (const IndexedEntry* entry : candidates) found.push_back({entry->key, Exact});
    return found;
  }
  for (const IndexedEntry* entry : candidates)
    if (auto m = match(*entry, query)) found.push_back(std::move(*m));
  // Help text counts only when no name or section matched, so HelpText results are never mixed
  // with better ones.
  if (!found.empty()) return found;
  for (const IndexedEntry* entry : candidates)
    if (contains_all(entry->full_text, query.words)) found.push_back({entry->key, HelpText});
  return found;
}

}  // namespace ov_model::control_search

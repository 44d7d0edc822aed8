/*
 * Turns the shared parameter list into a constant table and checks it while compiling, so a
 * malformed row stops the build instead of reaching a running program. Row position and parameter
 * id are kept equal, which lets an id be used directly as an array index, while text keys are
 * found by a scan. The option names of a choice are stored as one bar-separated string and split
 * on request. Nothing here changes after compilation, so the lookups share no mutable state and
 * need no set-up call.
 */
#include "orvelune/parameters.h"

#include "modulation_target_options.h"

namespace orvelune {
namespace {

// Must be defined before the .def is included, because a row there that names OV_TARGET_OPTIONS is
// expanded at that point. Both helper macros are undefined again after the table so they can't
// leak into later code.
#define OV_TARGET_OPTIONS kTargetOptions
// The .def supplies one OV_PARAM line per row. The macro turns the bare key into a string and the
// bare kind into a ParamType enumerator, so a misspelt kind fails to compile. It also reorders its
// arguments: label and group move ahead of the numbers, and the numbers stay in the order default,
// minimum, maximum. The hint is last. A change to the field order of ParamDescriptor has to be
// matched here.
constexpr ParamDescriptor kDescriptors[] = {
#define OV_PARAM(id, key, kind, def, lo, hi, label, group, options, hint) \
  {ParamId{id}, #key, ParamType::kind, label, group, def, lo, hi, options, hint},
#include "orvelune/parameter_table.def"
#undef OV_PARAM
};
#undef OV_TARGET_OPTIONS

// Runs ahead of the row checks, which loop up to kParamCount and would otherwise index past a
// table that is too short.
static_assert(std::size(kDescriptors) == kParamCount);

// Returns false at the first broken rule. Being constexpr, it is evaluated by the static_assert
// below and costs nothing at run time, so the nested loop over keys is affordable. A failure only
// says that some row is wrong, not which one.
constexpr bool rowsAreWellFormed() {
  for (std::uint32_t i = 0; i < kParamCount; ++i) {
    const ParamDescriptor& d = kDescriptors[i];
    // descriptor() indexes the table by id without searching, so a row inserted or moved without
    // matching ids would return another parameter's data.
    if (index(d.id) != i) return false;
    // Both bounds are inclusive. The test is written as a negated "in range" so that a NaN in any
    // of the three numbers also fails, since comparisons with NaN are false.
    if (!(d.minimum <= d.defaultValue && d.defaultValue <= d.maximum)) return false;
    // The limits count bytes, not visible characters: a key may have 1 to 28 and a label up to 19,
    // so an accented letter in UTF-8 uses up more than one.
    if (d.key.empty() || d.key.size() > 28 || d.label.size() > 19) return false;
    switch (d.type) {
      case ParamType::Toggle:
        // A toggle is stored as a number that runs from 0 to 1 and carries no option names.
        if (d.minimum != 0 || d.maximum != 1 || !d.options.empty()) return false;
        break;
      case ParamType::Choice: {
        // A choice stores the zero-based index of its option, so the maximum equals the number of
        // bars: "A|B|C" has two bars and the valid indices 0, 1 and 2. Adding or removing an
        // option means changing the maximum in the same row.
        std::size_t bars = 0;
        for (char c : d.options) bars += c == '|';
        if (d.minimum != 0 || d.maximum != static_cast<double>(bars)) return false;
        // The default must be a whole index. The cast drops the fraction, so 1.5 becomes 1 and no
        // longer matches. The range checks above have already bounded the value by the bar count.
        if (d.defaultValue != static_cast<double>(static_cast<int>(d.defaultValue))) return false;
        break;
      }
      // Plain numbers and trigger times must leave the options empty, so non-empty option text
      // belongs to choices alone.
      case ParamType::Number:
      case ParamType::TriggerTime:
        if (!d.options.empty()) return false;
        break;
    }
    // Comparing with earlier rows only covers every pair once. Keys have to be unique because
    // findParam() returns the first match, which would leave a second row with the same key out of
    // reach by name.
    for (std::uint32_t j = 0; j < i; ++j) {
      if (kDescriptors[j].key == d.key) return false;
    }
  }
  return true;
}
static_assert(rowsAreWellFormed());

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and the caller must
// not free or copy anything to keep it.
std::span<const ParamDescriptor> parameterDescriptors() { return kDescriptors; }

// No bounds check: the id must map to an index below kParamCount. The reference points into the
// static table and can be kept.
const ParamDescriptor& descriptor(ParamId id) { return kDescriptors[index(id)]; }

// Scans the rows in order and needs an exact, case-sensitive match. An unknown or empty key gives
// nullopt, so callers that read keys from outside have to handle that result.
std::optional<ParamId> findParam(std::string_view key) {
  for (const ParamDescriptor& d : kDescriptors) {
    if (d.key == key) return d.id;
  }
  return std::nullopt;
}

// Cuts the option text at each bar, in index order, so result[i] names the choice value i. "A|B|C"
// gives "A" at start 0, "B" at start 2 and "C" from the final branch at start 4. The pieces are
// views into the descriptor's text, not copies.
std::vector<std::string_view> choiceOptions(ParamId id) {
  std::vector<std::string_view> result;
  std::string_view text = descriptor(id).options;
  // Parameters without options return an empty vector, not a vector with one empty name.
  if (text.empty()) return result;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) {
      // Text after the last bar is added only if there is some, while an empty piece between two
      // bars is kept: "A||B" gives three entries and "A|" gives one. Ending the text with a name
      // keeps the number of entries at maximum + 1.
      if (start < text.size()) result.push_back(text.substr(start));
      break;
    }
    result.push_back(text.substr(start, bar - start));
    // After a trailing bar, start equals the length of the text. find() accepts that position and
    // returns npos, so the loop ends.
    start = bar + 1;
  }
  return result;
}

}  // namespace orvelune

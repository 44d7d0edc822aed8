/*
 * Supplies the steps number() runs in order (trimming, removing the unit, making minus signs
 * ASCII) and the magnitude read_decimal needs when a value is out of a double's range. The unit is
 * matched on folded grapheme clusters but cut from the typed ones, so its case and composition do
 * not matter. The only lasting state is one break iterator per thread, given new text on each use.
 */
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "numeric_reader.h"

namespace ov_ui::numeric {
namespace {

bool is_white_space(UChar32 c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
         c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// White space without the line breaks: what may stand between a number and
// its unit.
bool is_blank(UChar32 c) {
  return c == 0x09 || c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f ||
         c == 0x205f || c == 0x3000;
}

// One forward walk: start stays at the first character that drop refuses and end follows the last,
// so blanks in between survive. " 1 2 " gives start 1 and end 4, hence "1 2"; when everything is
// dropped, start is still the length and end 0, and the result is empty. Ill-formed bytes are
// kept. The view points into the caller's text.
template <class Keep>
std::string_view trim(std::string_view text, Keep drop) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = length;
  int32_t end = 0;
  for (int32_t i = 0; i < length;) {
    const int32_t at = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && drop(c)) continue;
    start = std::min(start, at);
    end = i;
  }
  return start < end ? text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))
                     : std::string_view();
}

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::vector<icu::UnicodeString> clusters(const icu::UnicodeString& text) {
  thread_local std::unique_ptr<icu::BreakIterator> iterator;
  if (!iterator) {
    UErrorCode status = U_ZERO_ERROR;
    iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!iterator || U_FAILURE(status)) {
      std::fprintf(stderr, "orvelune: text: ICU break iterator unavailable: %s\n", u_errorName(status));
      std::abort();
    }
  }
  std::vector<icu::UnicodeString> out;
  // The iterator refers to text without copying it, so text must outlive the loop; the clusters
  // pushed are copies.
  iterator->setText(text);
  int32_t start = iterator->first();
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
    out.push_back(icu::UnicodeString(text, start, end - start));
  return out;
}

// Lower-cased with the full mapping, then canonically decomposed.
icu::UnicodeString folded(std::string_view text) {
  // Makes "É" as one code point equal to "E" with a combining accent. If normalizing fails, the
  // lowered text has to do.
  icu::UnicodeString lowered = unicode(text);
  lowered.toLower(icu::Locale::getRoot());
  UErrorCode status = U_ZERO_ERROR;
  const auto* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return lowered;
  auto decomposed = nfd->normalize(lowered, status);
  return U_FAILURE(status) ? lowered : decomposed;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) { return trim(text, is_white_space); }

std::string strip_unit(std::string_view text, std::string_view unit) {
  if (unit.empty()) return std::string(text);
  const auto text_clusters = clusters(folded(text));
  const auto unit_clusters = clusters(folded(unit));
  // Compared from the back. The size test must come first, since std::equal reads as many text
  // clusters as the unit has.
  const bool ends_with_unit =
      unit_clusters.size() <= text_clusters.size() &&
      std::equal(unit_clusters.rbegin(), unit_clusters.rend(), text_clusters.rbegin());
  if (!ends_with_unit) return std::string(text);

  // Counted in the typed forms, which lowering may have changed.
  const auto typed = clusters(unicode(text));
  const auto unit_count = clusters(unicode(unit)).size();
  // Text that is all unit leaves nothing, and the subtraction below cannot wrap. "12 MS" with "ms"
  // has 5 clusters less 2, so "12 " remains and is trimmed to "12".
  if (unit_count >= typed.size()) return {};
  icu::UnicodeString prefix;
  for (std::size_t i = 0; i < typed.size() - unit_count; ++i) prefix += typed[i];
  std::string out;
  prefix.toUTF8String(out);
  return std::string(trim(out, is_blank));
}

std::string replace_minus_signs(std::string_view text) {
  static constexpr std::string_view kMinusSign = "\u2212";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, kMinusSign.size()) == kMinusSign) {
      out += '-';
      i += kMinusSign.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::int64_t decimal_magnitude(std::string_view text) {
  std::int64_t leading = 0;  // position of the first non-zero digit, relative to the point
  bool found = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (!found && text[i] != '0') found = true, leading = 0;
    if (found) ++leading;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::int64_t position = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      --position;
      // The + 1 continues the count from before the point: "50" gives 2, "5" gives 1, ".5" gives 0
      // and ".05" gives -1.
      if (!found && text[i] != '0') found = true, leading = position + 1;
    }
  }
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < text.size(); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      // Stops long before the 64-bit sum could overflow; the sign below still applies.
      if (exponent > std::numeric_limits<std::int32_t>::max()) break;
    }
    if (negative) exponent = -exponent;
  }
  // Without a non-zero digit the value is zero whatever its exponent, so "0e999" never counts as
  // too large.
  return found ? leading + exponent : std::numeric_limits<std::int64_t>::min();
}

}  // namespace ov_ui::numeric

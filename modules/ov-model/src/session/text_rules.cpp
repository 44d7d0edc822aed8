/*
 * Answers questions about UTF-8 text through ICU: counting and cutting by grapheme cluster,
 * finding and trimming white space, and changing case. The grapheme functions share one boundary
 * walker, and the white space functions share one code point decoder. Prefixes and trimmed text
 * are views into the caller's bytes, so they last only as long as those bytes do.
 */
#include "text_rules.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace ov_model::session::text {
namespace {

// Decodes the code point at `i` and advances past it; ill-formed bytes give
// a negative value.
UChar32 next_code_point(std::string_view s, int32_t& i) {
  UChar32 c;
  // The macro itself moves `i` forward, also past ill-formed bytes, so the loops that call this
  // always advance.
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
  return c;
}

// Walks the grapheme boundaries of `utf8`; `visit` gets each boundary's byte
// offset and stops the walk by answering false.
template <class Visit>
void grapheme_boundaries(std::string_view utf8, Visit visit) {
  if (utf8.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  // One break iterator per thread: creating one loads the rules each time.
  thread_local std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (!iterator) throw std::runtime_error("ICU character break iterator unavailable");
  UText text = UTEXT_INITIALIZER;
  // ICU calls do nothing when handed a failed status, so it is cleared before the text is opened.
  status = U_ZERO_ERROR;
  utext_openUTF8(&text, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  iterator->setText(&text, status);
  // The boundary at 0 is skipped: "ab" reports 1 and 2, one per cluster. Offsets count bytes
  // because the text was opened as UTF-8.
  iterator->first();
  for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
    if (!visit(static_cast<std::size_t>(at))) break;
  utext_close(&text);
}

}  // namespace

std::size_t grapheme_count(std::string_view utf8) {
  std::size_t count = 0;
  grapheme_boundaries(utf8, [&](std::size_t) { return ++count, true; });
  return count;
}

// `end` follows the last boundary accepted. For "e" with a two-byte combining accent followed by
// "x", a count of 1 cuts at byte 3 and keeps the accent. A count of 0 gives an empty view.
std::string_view grapheme_prefix(std::string_view utf8, std::size_t count) {
  std::size_t end = 0;
  std::size_t seen = 0;
  grapheme_boundaries(utf8, [&](std::size_t at) {
    if (seen == count) return false;
    ++seen;
    end = at;
    return true;
  });
  return utf8.substr(0, end);
}

bool contains_white_space(std::string_view utf8) {
  for (int32_t i = 0; i < static_cast<int32_t>(utf8.size());) {
    const UChar32 c = next_code_point(utf8, i);
    // Ill-formed bytes decode as negative and never count as white space.
    if (c >= 0 && u_isUWhiteSpace(c)) return true;
  }
  return false;
}

// One forward pass marks the first and last characters that aren't white space. " a b " gives
// start 1 and end 4, so the inner space stays. Ill-formed bytes count as content and are kept.
std::string_view trim_white_space(std::string_view utf8) {
  int32_t start = 0;
  int32_t end = 0;
  bool seen = false;
  for (int32_t i = 0; i < static_cast<int32_t>(utf8.size());) {
    const int32_t at = i;
    const UChar32 c = next_code_point(utf8, i);
    if (c >= 0 && u_isUWhiteSpace(c)) continue;
    if (!seen) start = at;
    seen = true;
    end = i;
  }
  return seen ? utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))
              : std::string_view();
}

// The result may differ in length from the input, and ill-formed bytes come out as replacement
// characters.
std::string lower_case(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::string out;
  text.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

// One letter may become several: "ß" turns into "SS".
std::string upper_case(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::string out;
  text.toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

}  // namespace ov_model::session::text

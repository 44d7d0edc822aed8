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
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
  return c;
}

}  // namespace

std::size_t grapheme_count(std::string_view utf8) {
  if (utf8.empty()) return 0;
  UErrorCode status = U_ZERO_ERROR;
  // One break iterator per thread: creating one loads the rules each time.
  thread_local std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (!iterator) throw std::runtime_error("ICU character break iterator unavailable");
  UText text = UTEXT_INITIALIZER;
  status = U_ZERO_ERROR;
  utext_openUTF8(&text, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  iterator->setText(&text, status);
  std::size_t count = 0;
  iterator->first();
  while (iterator->next() != icu::BreakIterator::DONE) ++count;
  utext_close(&text);
  return count;
}

bool contains_white_space(std::string_view utf8) {
  for (int32_t i = 0; i < static_cast<int32_t>(utf8.size());) {
    const UChar32 c = next_code_point(utf8, i);
    if (c >= 0 && u_isUWhiteSpace(c)) return true;
  }
  return false;
}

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

std::string lower_case(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::string out;
  text.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

}  // namespace ov_model::session::text

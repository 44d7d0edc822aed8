/*
 * Cuts UTF-8 text into grapheme clusters or words with ICU, and tells words from the pieces
 * between them. The segmenters are thin fronts for pieces(), which pairs up the offsets that
 * boundaries() collects from a break iterator. The iterators are cached per thread and still refer
 * to the previous call's text, so each use has to set its own first.
 */
#include "ov_ui/text_editor/segmentation.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ov_ui::text_editor {
namespace {

enum class Breaks { Characters, Words };

icu::BreakIterator& break_iterator(Breaks kind) {
  // One iterator of each kind per thread: making one loads its rules.
  thread_local std::unique_ptr<icu::BreakIterator> characters;
  thread_local std::unique_ptr<icu::BreakIterator> words;
  auto& slot = kind == Breaks::Characters ? characters : words;
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot.reset(kind == Breaks::Characters ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
                                          : icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (!slot || U_FAILURE(status)) {
      std::fprintf(stderr, "orvelune: text: ICU break iterator unavailable: %s\n", u_errorName(status));
      std::abort();
    }
  }
  return *slot;
}

// The boundaries of `text` after 0, up to and including its length.
std::vector<std::size_t> boundaries(std::string_view text, Breaks kind) {
  std::vector<std::size_t> out;
  if (text.empty()) return out;
  auto& iterator = break_iterator(kind);
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  // Opened as UTF-8, the text has native indices in bytes, so next() returns byte offsets
  // directly. The bytes are not copied; the iterator keeps a shallow clone of utext, which is why
  // utext can be closed below.
  utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
  iterator.setText(&utext, status);
  iterator.first();
  for (int32_t at = iterator.next(); at != icu::BreakIterator::DONE; at = iterator.next())
    out.push_back(static_cast<std::size_t>(at));
  utext_close(&utext);
  // pieces() stops at the last boundary, so without the length the tail of the text would be lost.
  if (out.empty() || out.back() != text.size()) out.push_back(text.size());
  return out;
}

std::vector<ByteRange> pieces(std::string_view text, Breaks kind) {
  std::vector<ByteRange> out;
  std::size_t start = 0;
  // "a b" cut into words has the boundaries 1, 2, 3 and gives {0,1}, {1,2}, {2,3}: the blank is a
  // piece too.
  for (const auto end : boundaries(text, kind)) {
    if (end > start) out.push_back({start, end});
    start = end;
  }
  return out;
}

bool is_alphanumeric(UChar32 c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  // Digits of other scripts and signs such as ½ are not Alphabetic, so their category has to admit
  // them.
  const auto category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

}  // namespace

std::vector<std::size_t> grapheme_starts(std::string_view text) {
  std::vector<std::size_t> out;
  for (const auto& cluster : pieces(text, Breaks::Characters)) out.push_back(cluster.start);
  return out;
}

std::vector<ByteRange> grapheme_clusters(std::string_view text) { return pieces(text, Breaks::Characters); }

std::vector<ByteRange> word_segments(std::string_view text) { return pieces(text, Breaks::Words); }

bool is_word(std::string_view segment) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(segment.data());
  const auto length = static_cast<int32_t>(segment.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT itself moves i on, and gives a negative c for ill-formed bytes, which are skipped.
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && is_alphanumeric(c)) return true;
  }
  return false;
}

}  // namespace ov_ui::text_editor

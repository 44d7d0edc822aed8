/*
 * Converts between UTF-8, code points and ICU's UTF-16 strings, and builds text rules on top of
 * that. Text is worked on as UTF-32, one element per code point, and passes into ICU strings only
 * for normalisation and non-ASCII case mapping. The folded form chains the pieces: decode,
 * decompose, drop marks, lower.
 */
#include "unicode_text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <stdexcept>

namespace ov_model::unicode {
namespace {

// ICU takes the length as a 32-bit signed number, so the text must fit in that.
icu::UnicodeString to_icu(std::u32string_view text) {
  return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                       static_cast<int32_t>(text.size()));
}

std::u32string from_icu(const icu::UnicodeString& text) {
  std::u32string out;
  out.reserve(static_cast<std::size_t>(text.length()));
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    // A code point above U+FFFF fills two UTF-16 units, so the index moves by 2 there and by 1
    // elsewhere.
    i += U16_LENGTH(c);
  }
  return out;
}

// The map needs two overloads: one for a single ASCII code point, which avoids building an ICU
// string, and one that changes an ICU string in place. Mapping each character in its own string is
// what keeps neighbours from affecting the result.
template <class Map>
std::u32string map_each(std::u32string_view text, Map map) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(map(c));
      continue;
    }
    icu::UnicodeString one(static_cast<UChar32>(c));
    out += from_icu(map(one));
  }
  return out;
}

}  // namespace

std::u32string decode(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // Advances the index past the sequence it read and yields a negative value for an ill-formed
    // one, so the loop always moves on.
    U8_NEXT(bytes, i, length, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    // Four bytes hold the longest UTF-8 sequence. Surrogates and values above U+10FFFF set the
    // error flag and are written as U+FFFD, whose three bytes follow.
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(c), error);
    if (error) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    out.append(buffer, static_cast<std::size_t>(length));
  }
  return out;
}

// An é becomes e followed by U+0301. Throws std::runtime_error if ICU cannot supply the normaliser
// or the normalisation fails.
std::u32string nfd(std::u32string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU NFD normaliser unavailable");
  const icu::UnicodeString decomposed = normalizer->normalize(to_icu(text), status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU NFD normalisation failed");
  return from_icu(decomposed);
}

bool is_mark(char32_t c) {
  const auto category = u_charType(static_cast<UChar32>(c));
  return category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK || category == U_ENCLOSING_MARK;
}

// The categories add number characters that are not alphabetic, such as ½, to the letters.
bool is_alphanumeric(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto category = u_charType(cp);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

// The result points into the caller's text and must not outlive it. If every character is
// selected, it is empty.
std::u32string_view trim(std::u32string_view text, bool (*trimmed)(char32_t)) {
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  return text;
}

std::u32string lower_each(std::u32string_view text) {
  struct Lower {
    char32_t operator()(char32_t c) const { return c >= U'A' && c <= U'Z' ? c + 32 : c; }
    // The root locale keeps the mapping independent of the user's language settings, so results
    // can be compared across machines.
    icu::UnicodeString& operator()(icu::UnicodeString& s) const { return s.toLower(icu::Locale::getRoot()); }
  };
  return map_each(text, Lower{});
}

std::u32string upper_each(std::u32string_view text) {
  struct Upper {
    char32_t operator()(char32_t c) const { return c >= U'a' && c <= U'z' ? c - 32 : c; }
    // Here one character can grow: ß becomes the two letters SS.
    icu::UnicodeString& operator()(icu::UnicodeString& s) const { return s.toUpper(icu::Locale::getRoot()); }
  };
  return map_each(text, Upper{});
}

// É decomposes to E and U+0301, loses the mark and becomes e. A letter with no decomposition, such
// as ø, keeps its shape.
std::u32string folded(std::string_view utf8) {
  std::u32string decomposed = nfd(decode(utf8));
  std::erase_if(decomposed, is_mark);
  return lower_each(decomposed);
}

}  // namespace ov_model::unicode

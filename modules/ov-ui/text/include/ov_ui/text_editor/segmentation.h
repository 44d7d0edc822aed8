// Unicode text segmentation (UAX #29) over UTF-8, in byte offsets. Each call
// segments the text afresh: the texts are single lines.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace ov_ui::text_editor {

struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;

  bool empty() const { return start == end; }
  std::size_t size() const { return end > start ? end - start : 0; }
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The start of every extended grapheme cluster, in order (empty for an
// empty text).
std::vector<std::size_t> grapheme_starts(std::string_view text);
// The extended grapheme clusters, in order.
std::vector<ByteRange> grapheme_clusters(std::string_view text);
// The pieces between consecutive word boundaries, tiling the text.
std::vector<ByteRange> word_segments(std::string_view text);
// At least one character is a letter or digit: ASCII alphanumeric, Unicode
// Alphabetic, or of general category Nd, Nl or No.
bool is_word(std::string_view segment);

}  // namespace ov_ui::text_editor

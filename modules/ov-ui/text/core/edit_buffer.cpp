/*
 * Edits a UTF-8 string together with its selection, an input method's marked composition and the
 * undo history. Positions are byte offsets inside; UTF-16 ranges are converted where they come in
 * or go out. The selection is kept with start before end, and a flag tells which end moves. The
 * kind and end position of the last edit decide whether the next one joins the same undo step, so
 * caret moves reset the kind. A snapshot has to be pushed before the text changes.
 */
#include "ov_ui/text_editor/edit_buffer.h"

#include <unicode/utf8.h>

#include <algorithm>

namespace ov_ui::text_editor {
namespace {

// Advances past the character at `i`; an ill-formed sequence counts as one
// character of one code unit.
std::size_t next_character(std::string_view text, std::size_t i, std::size_t& units) {
  // The caller must pass i < text.size(), because U8_NEXT reads a byte before it checks anything.
  auto at = static_cast<int32_t>(i);
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()), c);
  // U8_NEXT gives a negative c for an ill-formed sequence, which counts as one unit here.
  units = c >= 0x10000 ? 2 : 1;
  return static_cast<std::size_t>(at);
}

// UTF-16 code units of the characters before byte offset `end`.
std::size_t utf16_before(std::string_view text, std::size_t end) {
  end = std::min(end, text.size());
  std::size_t count = 0;
  // An end that falls inside a character counts that character whole: for a single two-byte
  // letter, end = 1 gives 1.
  for (std::size_t i = 0; i < end;) {
    std::size_t units = 0;
    i = next_character(text, i, units);
    count += units;
  }
  return count;
}

// The byte offset at which the UTF-16 count first reaches `units`, or the
// text's length; an offset inside a surrogate pair resolves to the end of
// its character.
std::size_t byte_at_utf16(std::string_view text, std::size_t units) {
  // Example: one ASCII letter followed by a four-byte character, units = 2. The count goes 1, then
  // 3, and the result is byte 5, not the middle of the pair.
  std::size_t count = 0;
  std::size_t i = 0;
  while (count < units && i < text.size()) {
    std::size_t step = 0;
    i = next_character(text, i, step);
    count += step;
  }
  return i;
}

ByteRange ordered(std::size_t a, std::size_t b) { return a <= b ? ByteRange{a, b} : ByteRange{b, a}; }

}  // namespace

// The selection is computed from the member text, not the moved-from parameter, so text must be
// declared before selection in the class.
EditBuffer::EditBuffer(std::string initial) : text(std::move(initial)), selection{text.size(), text.size()} {}

std::string EditBuffer::committed_text() const {
  if (!marked) return text;
  // substr() throws when its start lies past the end, hence the min on the mark's end.
  return text.substr(0, marked->start) + text.substr(std::min(marked->end, text.size()));
}

// Also ends the current run of typing or deleting. A method that wants the run to go on has to set
// last_edit after this call.
void EditBuffer::collapse(std::size_t position) {
  selection = {position, position};
  reversed = false;
  last_edit = EditKind::None;
}

void EditBuffer::select_all() {
  selection = {0, text.size()};
  reversed = false;
  last_edit = EditKind::None;
}

// The anchor stays put while the head moves, and the two swap roles when the head crosses it: {3,
// 5} with the head at 5, moved to 1, becomes {1, 3} reversed.
void EditBuffer::move_head(std::size_t position) {
  last_edit = EditKind::None;
  if (reversed) {
    const auto anchor = selection.end;
    selection.start = position;
    if (position > anchor) {
      selection = {anchor, position};
      reversed = false;
    }
  } else {
    const auto anchor = selection.start;
    selection.end = position;
    if (position < anchor) {
      selection = {position, anchor};
      reversed = true;
    }
  }
}

void EditBuffer::word_right() { collapse(next_word_end(selection.end)); }

void EditBuffer::select_right() { move_head(next_boundary(head())); }

void EditBuffer::select_word_right() { move_head(next_word_end(head())); }

void EditBuffer::select_ax(std::size_t anchor_index, std::size_t focus_index) {
  const auto characters = ax_characters();
  // An index past the last character means the end of the text.
  const auto start_of = [&](std::size_t index) {
    return index < characters.size() ? characters[index].start : text.size();
  };
  const auto anchor = start_of(anchor_index);
  const auto focus = start_of(focus_index);
  selection = ordered(anchor, focus);
  reversed = focus < anchor;
  last_edit = EditKind::None;
}

std::size_t EditBuffer::previous_boundary(std::size_t position) const {
  const auto starts = grapheme_starts(text);
  for (auto it = starts.rbegin(); it != starts.rend(); ++it)
    if (*it < position) return *it;
  return 0;
}

std::size_t EditBuffer::next_boundary(std::size_t position) const {
  for (const auto start : grapheme_starts(text))
    if (start > position) return start;
  return text.size();
}

// In "foo bar", position 5 gives 4, the start of the word it is in, and position 4 gives 0, since
// the space between is no word.
std::size_t EditBuffer::previous_word_start(std::size_t position) const {
  const auto segments = word_segments(text);
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (it->start >= position) continue;
    if (is_word(std::string_view(text).substr(it->start, it->size()))) return it->start;
  }
  return 0;
}

std::size_t EditBuffer::next_word_end(std::size_t position) const {
  for (const auto& segment : word_segments(text))
    if (segment.end > position && is_word(std::string_view(text).substr(segment.start, segment.size())))
      return segment.end;
  return text.size();
}

bool EditBuffer::delete_forward() { return delete_range(next_boundary(head())); }

// The boundary matters only without a selection; otherwise the selection is what goes. Nothing is
// deleted while a composition is marked.
bool EditBuffer::delete_range(std::size_t boundary) {
  if (!selection.empty()) {
    if (marked) return false;
    push_undo();
    text.erase(selection.start, selection.size());
    collapse(selection.start);
    last_edit = EditKind::Deleting;
    // Recorded so that single deletions that follow at this caret join the same undo step.
    last_edit_end = selection.start;
    return true;
  }
  const auto h = head();
  const auto range = ordered(boundary, h);
  if (range.empty() || marked) return false;
  // Each deletion of a run starts where the previous one left the caret:
  // the run is one undo step.
  if (!(last_edit == EditKind::Deleting && last_edit_end == h)) push_undo();
  text.erase(range.start, range.size());
  collapse(range.start);
  last_edit = EditKind::Deleting;
  last_edit_end = range.start;
  return true;
}

// An explicit range comes first, then the composition, then the selection.
ByteRange EditBuffer::target_range(std::optional<Utf16Range> range) const {
  if (range) {
    const auto bytes = range_from_utf16(*range);
    return ordered(bytes.start, bytes.end);
  }
  if (marked) return *marked;
  return selection;
}

void EditBuffer::replace(std::optional<Utf16Range> range, std::string_view new_text) {
  const auto target = target_range(range);
  if (marked) {
    // The snapshot was taken when the composition began.
    if (last_edit != EditKind::Composing) push_undo();
  } else {
    // Typing "a" at 0 and then "b" at 1 is one undo step: the second insertion replaces nothing
    // and starts where the first ended.
    const bool continues_typing = !new_text.empty() && target.empty() && last_edit == EditKind::Typing &&
                                  last_edit_end == target.start;
    if (!continues_typing && last_edit != EditKind::Composing) push_undo();
  }
  text.replace(target.start, target.size(), new_text);
  const auto end = target.start + new_text.size();
  collapse(end);
  marked.reset();
  last_edit = new_text.empty() ? EditKind::None : EditKind::Typing;
  last_edit_end = end;
}

void EditBuffer::replace_and_mark(std::optional<Utf16Range> range, std::string_view new_text,
                                  std::optional<Utf16Range> selected) {
  const auto target = target_range(range);
  // A whole composition is one undo step back to the text before it began.
  if (last_edit != EditKind::Composing) push_undo();
  text.replace(target.start, target.size(), new_text);
  const auto a = target.start;
  if (new_text.empty()) marked.reset();
  else marked = ByteRange{a, a + new_text.size()};
  // The selected range counts UTF-16 units within new_text, not within the buffer. With a = 4 and
  // two three-byte characters, {1, 1} puts the caret at 4 + 3 = 7.
  if (selected && !new_text.empty())
    selection = ordered(a + byte_at_utf16(new_text, selected->start), a + byte_at_utf16(new_text, selected->end));
  else if (selected)
    selection = {a, a};
  else
    selection = {a + new_text.size(), a + new_text.size()};
  reversed = false;
  last_edit = new_text.empty() ? EditKind::None : EditKind::Composing;
}

// Stores the text without the composition, so undoing never brings back half-composed input. A new
// edit makes the redo steps invalid.
void EditBuffer::push_undo() {
  undo_stack.push_back({committed_text(), selection});
  redo_stack.clear();
}

void EditBuffer::restore(Snapshot snapshot) {
  text = std::move(snapshot.text);
  // The saved selection may have been taken with a composition in the text, so it can reach past
  // the shorter snapshot.
  selection = {std::min(snapshot.selection.start, text.size()), std::min(snapshot.selection.end, text.size())};
  reversed = false;
  marked.reset();
  last_edit = EditKind::None;
}

bool EditBuffer::undo() {
  if (marked) {
    // Cancels the composition; its opening snapshot equals what is restored.
    const auto composed = *marked;
    text.erase(composed.start, composed.size());
    marked.reset();
    collapse(composed.start);
    if (!undo_stack.empty()) undo_stack.pop_back();
    return true;
  }
  if (undo_stack.empty()) return false;
  auto snapshot = std::move(undo_stack.back());
  undo_stack.pop_back();
  redo_stack.push_back({committed_text(), selection});
  restore(std::move(snapshot));
  return true;
}

bool EditBuffer::redo() {
  if (redo_stack.empty()) return false;
  auto snapshot = std::move(redo_stack.back());
  redo_stack.pop_back();
  // Pushed directly, because push_undo() would clear the redo steps that remain.
  undo_stack.push_back({committed_text(), selection});
  restore(std::move(snapshot));
  return true;
}

Utf16Range EditBuffer::range_to_utf16(ByteRange range) const {
  return {utf16_before(text, range.start), utf16_before(text, range.end)};
}

ByteRange EditBuffer::range_from_utf16(Utf16Range range) const {
  return {byte_at_utf16(text, range.start), byte_at_utf16(text, range.end)};
}

std::vector<ByteRange> EditBuffer::ax_characters() const {
  std::vector<ByteRange> out;
  for (const auto& cluster : grapheme_clusters(text)) {
    // A cluster of 256 bytes or more is split into its code points, so every range returned stays
    // below that size.
    if (cluster.size() < 256) {
      out.push_back(cluster);
      continue;
    }
    for (std::size_t i = cluster.start; i < cluster.end;) {
      std::size_t units = 0;
      const auto next = std::min(next_character(text, i, units), cluster.end);
      out.push_back({i, next});
      i = next;
    }
  }
  return out;
}

}  // namespace ov_ui::text_editor

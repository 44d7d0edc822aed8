// The single-line text model: UTF-8 text, a selection with a direction, the
// range an input method is still composing, and grouped undo and redo. All
// positions are byte offsets; UTF-16 offsets appear only at the input-method
// boundary (range_to_utf16, range_from_utf16). UI thread only, no locking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_ui/text_editor/segmentation.h"

namespace ov_ui::text_editor {

struct Utf16Range {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

// What the last text change was, so that a run of typing or of deleting
// makes one undo step.
enum class EditKind : std::uint8_t { None, Typing, Deleting, Composing };

struct Snapshot {
  std::string text;  // committed text: without any marked range
  ByteRange selection;
};

struct EditBuffer {
  EditBuffer() = default;
  // The text with the caret at its end.
  explicit EditBuffer(std::string initial);

  std::string text;  // including any marked text
  std::optional<ByteRange> marked;
  ByteRange selection;
  // False: the head (moving end) is selection.end; true: selection.start.
  bool reversed = false;
  EditKind last_edit = EditKind::None;
  std::size_t last_edit_end = 0;
  std::vector<Snapshot> undo_stack;  // back = top; never trimmed
  std::vector<Snapshot> redo_stack;

  std::size_t head() const { return reversed ? selection.start : selection.end; }
  std::size_t anchor() const { return reversed ? selection.end : selection.start; }
  bool composing() const { return marked.has_value(); }

  std::string committed_text() const;

  // Caret and selection moves; each ends the current undo group.
  void collapse(std::size_t position);
  void select_all();
  void move_head(std::size_t position);
  void word_right();
  void select_right();
  void select_word_right();
  // From accessibility character indices (see ax_characters).
  void select_ax(std::size_t anchor_index, std::size_t focus_index);

  // Grapheme and word boundaries.
  std::size_t previous_boundary(std::size_t position) const;
  std::size_t next_boundary(std::size_t position) const;
  std::size_t previous_word_start(std::size_t position) const;
  std::size_t next_word_end(std::size_t position) const;

  // Deletions; false when nothing was deleted (at the text's edge, or while
  // composing).
  bool delete_forward();
  bool delete_range(std::size_t boundary);

  // Replaces the target range (the given range, else the marked range, else
  // the selection) and commits any composition.
  void replace(std::optional<Utf16Range> range, std::string_view new_text);
  // Replaces the target range and marks the new text as being composed;
  // `selected` is a range inside the new text.
  void replace_and_mark(std::optional<Utf16Range> range, std::string_view new_text,
                        std::optional<Utf16Range> selected);

  void push_undo();
  bool undo();
  bool redo();

  Utf16Range range_to_utf16(ByteRange range) const;
  ByteRange range_from_utf16(Utf16Range range) const;

  // One range per grapheme cluster; a cluster of 256 bytes or more gives one
  // per scalar value instead, so that every length fits in a byte.
  std::vector<ByteRange> ax_characters() const;

 private:
  ByteRange target_range(std::optional<Utf16Range> range) const;
  void restore(Snapshot snapshot);
};

}  // namespace ov_ui::text_editor

/*
 * Drives EditBuffer as a plain value, with no widget or window: a test sets text and caret,
 * applies moves or edits, then checks the public text, selection, marked range and undo stacks.
 * Offsets are UTF-8 bytes, except that replace and replace_and_mark take UTF-16 ranges and
 * select_ax takes indexes into ax_characters. Edits of one kind join into one undo step until a
 * move or a change of kind ends the run, so several tests call collapse or select_all for that
 * effect alone.
 */
#include "ov_ui/text_editor/edit_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov_ui::text_editor {
namespace {

// The constructor leaves the caret at the end of the text, so a test that needs it elsewhere has
// to collapse there first.
EditBuffer with_caret(std::string text, std::size_t caret) {
  EditBuffer buffer(std::move(text));
  buffer.collapse(caret);
  return buffer;
}

// Typing as the input method delivers it: one character at a time.
void type(EditBuffer& buffer, std::string_view text) {
  // Goes byte by byte, so the text must be ASCII. With nullopt the current selection is replaced,
  // which is why the first character typed after select_all swallows the old text.
  for (const char c : text) buffer.replace(std::nullopt, std::string(1, c));
}

// Each of these is several code points but one grapheme cluster, of 8, 8, 11 and 3 bytes in UTF-8.
// A move by code point would stop inside them.
const std::string kFlag = "\U0001F1EB\U0001F1F7";          // regional indicators F R
const std::string kThumb = "\U0001F44D\U0001F3FD";         // thumbs up, skin tone
const std::string kFamily = "\U0001F469\u200D\U0001F467";  // woman ZWJ girl
const std::string kAcute = "e\u0301";                      // e + combining acute

TEST(EditBuffer, GraphemeMovesCrossWholeClusters) {
  struct Case {
    std::string text;
    std::size_t cluster;  // bytes of the cluster after "a"
  };
  for (const auto& [cluster_text, size] : std::vector<Case>{
           {kFlag, kFlag.size()}, {kThumb, kThumb.size()}, {kFamily, kFamily.size()}, {kAcute, kAcute.size()}}) {
    // With the flag the text is 10 bytes: "a" at 0, the cluster from 1 to 9 and "b" at 9, so the
    // boundaries to find are 1, 9 and 10.
    const std::string text = "a" + cluster_text + "b";
    SCOPED_TRACE(text);
    EditBuffer buffer = with_caret(text, 1 + size);
    EXPECT_EQ(buffer.previous_boundary(1 + size), 1u);
    EXPECT_EQ(buffer.next_boundary(1), 1 + size);
    EXPECT_EQ(buffer.next_boundary(1 + size), text.size());

    buffer.collapse(1);
    // The deletion leaves the caret at 1, in front of "b", and select_right then extends from
    // there.
    EXPECT_TRUE(buffer.delete_forward());
    EXPECT_EQ(buffer.text, "ab");
    buffer.select_right();
    EXPECT_EQ(buffer.selection, (ByteRange{1, 2}));
  }
}

TEST(EditBuffer, BoundariesAtTheEdges) {
  // With no text every move stays at 0, and a deletion that changes nothing reports false.
  EditBuffer empty;
  EXPECT_EQ(empty.previous_boundary(0), 0u);
  EXPECT_EQ(empty.next_boundary(0), 0u);
  EXPECT_EQ(empty.previous_word_start(0), 0u);
  empty.word_right();
  EXPECT_EQ(empty.selection, (ByteRange{0, 0}));
  EXPECT_EQ(empty.committed_text(), "");
  EXPECT_TRUE(empty.ax_characters().empty());
  empty.select_ax(0, 0);
  EXPECT_EQ(empty.selection, (ByteRange{0, 0}));
  EXPECT_FALSE(empty.delete_forward());
  EXPECT_FALSE(empty.delete_range(0));

  EditBuffer end = with_caret("ab", 2);
  EXPECT_FALSE(end.delete_forward());
  EXPECT_EQ(end.next_boundary(2), 2u);
}

TEST(EditBuffer, WordMoves) {
  struct Case {
    std::string text;
    std::size_t from;
    std::size_t previous_word_start;
    std::size_t next_word_end;
  };
  // A move goes strictly past its start: from 3, already the end of "foo", the next word end is 7,
  // and from 4, the start of "bar", the previous start is 0. Without a further word the result is
  // the text's start or its length, as in the line of punctuation, which gives 0 and 7.
  const std::vector<Case> cases = {
      {"foo bar", 7, 4, 7},  {"foo bar", 4, 0, 7},  {"foo bar", 0, 0, 3},     {"foo bar", 3, 0, 7},
      {"foo bar", 5, 4, 7},  {"foo, bar", 3, 0, 8}, {"foo, bar", 5, 0, 8},    {"  ,.; !", 4, 0, 7},
      {"a 12 z", 6, 5, 6},   {"x \u00e9t\u00e9", 7, 2, 7},  // letters beyond ASCII
      {"go \U0001F600 on", 10, 8, 10}, {"go \U0001F600 on", 3, 0, 10},  // an emoji is no word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " from " + std::to_string(c.from));
    EditBuffer buffer = with_caret(c.text, c.from);
    EXPECT_EQ(buffer.previous_word_start(c.from), c.previous_word_start);
    EXPECT_EQ(buffer.next_word_end(c.from), c.next_word_end);
    // The move itself has to land where next_word_end says, with nothing left selected.
    buffer.word_right();
    EXPECT_EQ(buffer.selection, (ByteRange{c.next_word_end, c.next_word_end}));
  }
}

TEST(EditBuffer, WordRightStartsFromTheSelectionsEnd) {
  EditBuffer buffer("foo bar baz");
  // Reversed puts the head at 1. Starting there would stop at 3, the end of "foo"; starting at the
  // selection's end, 5, gives 7.
  buffer.selection = {1, 5};
  buffer.reversed = true;
  buffer.word_right();
  EXPECT_EQ(buffer.selection, (ByteRange{7, 7}));
  EXPECT_FALSE(buffer.reversed);
}

TEST(EditBuffer, MoveHeadFlipsAroundTheAnchor) {
  EditBuffer buffer = with_caret("abcdef", 3);
  // The range is stored with its smaller end first, and reversed tells which end is the head. The
  // anchor stays at 3 throughout, so a head at 1 gives 1 to 3, reversed.
  buffer.move_head(5);
  EXPECT_EQ(buffer.selection, (ByteRange{3, 5}));
  EXPECT_FALSE(buffer.reversed);
  buffer.move_head(1);
  EXPECT_EQ(buffer.selection, (ByteRange{1, 3}));
  EXPECT_TRUE(buffer.reversed);
  EXPECT_EQ(buffer.head(), 1u);
  buffer.move_head(3);  // onto the anchor: empty, direction kept
  EXPECT_EQ(buffer.selection, (ByteRange{3, 3}));
  EXPECT_TRUE(buffer.reversed);
  // Both ends of the empty range are 3, so the anchor is still known although reversed is set; a
  // head to its right clears the flag.
  buffer.move_head(6);
  EXPECT_EQ(buffer.selection, (ByteRange{3, 6}));
  EXPECT_FALSE(buffer.reversed);

  buffer.select_word_right();  // from the head at the end: stays
  EXPECT_EQ(buffer.selection, (ByteRange{3, 6}));
}

TEST(EditBuffer, TypingIsOneUndoStep) {
  EditBuffer buffer = with_caret("xy", 1);
  type(buffer, "abc");
  EXPECT_EQ(buffer.text, "xabcy");
  EXPECT_EQ(buffer.undo_stack.size(), 1u);
  // Undo brings back the selection along with the text, here the caret at 1. Redo returns to the
  // caret after the typed text, 1 + 3 = 4.
  EXPECT_TRUE(buffer.undo());
  EXPECT_EQ(buffer.text, "xy");
  EXPECT_EQ(buffer.selection, (ByteRange{1, 1}));
  EXPECT_TRUE(buffer.redo());
  EXPECT_EQ(buffer.text, "xabcy");
  EXPECT_EQ(buffer.selection, (ByteRange{4, 4}));
  EXPECT_FALSE(buffer.redo());
}

TEST(EditBuffer, UndoStepsBreakAtMovesAndChangesOfKind) {
  struct Case {
    const char* name;
    void (*edit)(EditBuffer&);
    std::size_t steps;
  };
  // The steps are counted from "hello" with the caret at its end.
  const std::vector<Case> cases = {
      {"typing, moving, typing",
       [](EditBuffer& b) {
         type(b, "ab");
         b.collapse(0);
         type(b, "c");
       },
       2},
      {"typing then deleting",
       [](EditBuffer& b) {
         type(b, "ab");
         // The target is the other end of the range to delete, here the cluster before the head.
         // Deleting is another kind of edit than typing, so it opens a second step.
         b.delete_range(b.previous_boundary(b.head()));
       },
       2},
      {"three backspaces",
       [](EditBuffer& b) {
         for (int i = 0; i < 3; ++i) b.delete_range(b.previous_boundary(b.head()));
       },
       1},
      {"forward deletes",
       [](EditBuffer& b) {
         b.collapse(0);
         b.delete_forward();
         b.delete_forward();
       },
       1},
      {"replacing a selection, then typing",
       [](EditBuffer& b) {
         // Replacing the selection with "x" already counts as typing, so "y" joins the same step.
         b.select_all();
         type(b, "xy");
       },
       1},
      {"typing over two selections",
       [](EditBuffer& b) {
         b.select_all();
         type(b, "x");
         // Selecting ends the run, so "y" over "x" is a step of its own.
         b.select_all();
         type(b, "y");
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditBuffer buffer("hello");
    c.edit(buffer);
    EXPECT_EQ(buffer.undo_stack.size(), c.steps);
    // Undo returns false once its stack is empty, which ends the loop; the count shows that each
    // step on the stack can be undone.
    std::size_t undone = 0;
    while (buffer.undo()) ++undone;
    EXPECT_EQ(undone, c.steps);
    EXPECT_EQ(buffer.text, "hello");
  }
}

TEST(EditBuffer, NewEditEmptiesTheRedoStack) {
  EditBuffer buffer;
  type(buffer, "ab");
  // "ab" is a single step, so one undo empties the text and leaves one entry to redo, which the
  // next edit must drop.
  ASSERT_TRUE(buffer.undo());
  type(buffer, "c");
  EXPECT_FALSE(buffer.redo());
  EXPECT_EQ(buffer.text, "c");
}

TEST(EditBuffer, RedoKeepsTheRestOfItsStack) {
  EditBuffer buffer;
  type(buffer, "a");
  // The caret is at 1 already, but the call still ends the typing run, so "a" and "b" are separate
  // steps.
  buffer.collapse(1);
  type(buffer, "b");
  ASSERT_TRUE(buffer.undo());
  ASSERT_TRUE(buffer.undo());
  EXPECT_EQ(buffer.text, "");
  // A redo changes the text as an edit does, yet must not empty the redo stack, or "ab" could not
  // be reached again.
  ASSERT_TRUE(buffer.redo());
  EXPECT_EQ(buffer.text, "a");
  ASSERT_TRUE(buffer.redo());
  EXPECT_EQ(buffer.text, "ab");
}

TEST(EditBuffer, CompositionIsOneUndoStep) {
  EditBuffer buffer("x");
  // With nullopt the marked text is replaced if there is any, else the selection, so "ka" takes
  // the place of "k" instead of following it.
  buffer.replace_and_mark(std::nullopt, "k", std::nullopt);
  buffer.replace_and_mark(std::nullopt, "ka", std::nullopt);
  buffer.replace_and_mark(std::nullopt, "\u304b", std::nullopt);
  EXPECT_EQ(buffer.text, "x\u304b");
  // The kana takes 3 bytes, hence 1 to 4. Until it is committed, committed_text leaves it out.
  EXPECT_EQ(buffer.marked, (ByteRange{1, 4}));
  EXPECT_EQ(buffer.committed_text(), "x");
  EXPECT_EQ(buffer.last_edit, EditKind::Composing);
  buffer.replace(std::nullopt, "\u304b");
  EXPECT_FALSE(buffer.marked);
  EXPECT_EQ(buffer.committed_text(), "x\u304b");
  // The snapshot dates from before the first marked character; later updates and the commit add
  // none, so one undo goes straight back to "x".
  EXPECT_EQ(buffer.undo_stack.size(), 1u);
  ASSERT_TRUE(buffer.undo());
  EXPECT_EQ(buffer.text, "x");
}

TEST(EditBuffer, UndoDuringACompositionDiscardsItsSnapshot) {
  EditBuffer buffer;
  type(buffer, "ab");
  buffer.replace_and_mark(std::nullopt, "cd", std::nullopt);
  EXPECT_FALSE(buffer.delete_range(0));  // no deletions while composing
  buffer.select_all();                   // a move keeps the composition
  EXPECT_FALSE(buffer.delete_range(0));
  // Returns to the text before the composition, with the caret at 2. The abandoned "cd" is not
  // offered for redo, and the step that typed "ab" remains for the next undo.
  ASSERT_TRUE(buffer.undo());
  EXPECT_EQ(buffer.text, "ab");
  EXPECT_FALSE(buffer.marked);
  EXPECT_EQ(buffer.selection, (ByteRange{2, 2}));
  EXPECT_TRUE(buffer.redo_stack.empty());
  ASSERT_TRUE(buffer.undo());
  EXPECT_EQ(buffer.text, "");
}

TEST(EditBuffer, MarkedTextSelectionIsInsideTheNewText) {
  EditBuffer buffer("ab");
  buffer.collapse(1);
  // "\U0001F600" is two UTF-16 units: 1..3 selects "\U0001F600" whole.
  buffer.replace_and_mark(std::nullopt, "x\U0001F600y", Utf16Range{1, 3});
  // The new text is 1 + 4 + 1 bytes, placed at 1. UTF-16 range 1 to 3 is bytes 1 to 5 within it,
  // so the selection is 2 to 6 in the whole text.
  EXPECT_EQ(buffer.marked, (ByteRange{1, 7}));
  EXPECT_EQ(buffer.selection, (ByteRange{2, 6}));
  // An empty composition ends the mark and leaves the caret at its start.
  buffer.replace_and_mark(std::nullopt, "", Utf16Range{0, 0});
  EXPECT_FALSE(buffer.marked);
  EXPECT_EQ(buffer.text, "ab");
  EXPECT_EQ(buffer.selection, (ByteRange{1, 1}));
  EXPECT_EQ(buffer.last_edit, EditKind::None);
}

TEST(EditBuffer, ReplaceTakesAnExplicitUtf16Range) {
  EditBuffer buffer("\U0001F600abc");
  // The emoji takes units 0 and 1, so unit 2 is "a", at byte 4. An explicit range overrides the
  // caret, which ends up behind the inserted "Z", at 5.
  buffer.replace(Utf16Range{2, 3}, "Z");
  EXPECT_EQ(buffer.text, "\U0001F600Zbc");
  EXPECT_EQ(buffer.selection, (ByteRange{5, 5}));
}

TEST(EditBuffer, UndoClampsARestoredSelection) {
  EditBuffer buffer("abc");
  // A snapshot made by hand, whose selection lies outside its own text; both ends are brought back
  // to the length, 1.
  buffer.undo_stack.push_back({"a", {2, 3}});
  ASSERT_TRUE(buffer.undo());
  EXPECT_EQ(buffer.text, "a");
  EXPECT_EQ(buffer.selection, (ByteRange{1, 1}));
}

TEST(EditBuffer, Utf16Conversions) {
  struct Case {
    std::string text;
    Utf16Range utf16;
    ByteRange bytes;
  };
  // Text, UTF-16 range and byte range, in this order in both tables; here the UTF-16 range is the
  // input.
  const std::vector<Case> from = {
      {"\U0001F600x", {1, 1}, {4, 4}},  // inside a surrogate pair: the character's end
      {"\U0001F600x", {2, 3}, {4, 5}},
      {"\u00e9a", {1, 2}, {2, 3}},
      {"ab", {1, 9}, {1, 2}},  // past the end: the length
      {"", {3, 5}, {0, 0}},
  };
  for (const auto& c : from) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EditBuffer(c.text).range_from_utf16(c.utf16), c.bytes);
  }
  // Now the byte range is the input, and an end past the text, such as 9 in "ab", again becomes
  // the length.
  const std::vector<Case> to = {
      {"\U0001F600x", {0, 2}, {0, 4}},
      {"\U0001F600x", {2, 3}, {4, 5}},
      {"\u00e9a", {1, 2}, {2, 3}},
      {"ab", {2, 2}, {2, 9}},
  };
  for (const auto& c : to) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EditBuffer(c.text).range_to_utf16(c.bytes), c.utf16);
  }
}

TEST(EditBuffer, AccessibilityCharactersSplitOnlyLongClusters) {
  // 'a' and 127 combining acutes (2 bytes each): one cluster of 255 bytes.
  std::string cluster_255 = "a";
  for (int i = 0; i < 127; ++i) cluster_255 += "\u0301";
  // A cluster of 255 bytes still counts as one character, while the one of 300 bytes below is
  // split into its scalar values.
  ASSERT_EQ(cluster_255.size(), 255u);
  EXPECT_EQ(EditBuffer(cluster_255).ax_characters(), (std::vector<ByteRange>{{0, 255}}));

  // 'a', 148 acutes and a 3-byte mark: 300 bytes, 150 scalar values.
  std::string cluster_300 = "a";
  for (int i = 0; i < 148; ++i) cluster_300 += "\u0301";
  cluster_300 += "\u20d0";
  ASSERT_EQ(cluster_300.size(), 300u);
  const auto characters = EditBuffer(cluster_300 + "b").ax_characters();
  // 150 scalar values and the "b". The last mark starts at 1 + 148 * 2 = 297 and is 3 bytes long.
  ASSERT_EQ(characters.size(), 151u);
  EXPECT_EQ(characters[0], (ByteRange{0, 1}));
  EXPECT_EQ(characters[1], (ByteRange{1, 3}));
  EXPECT_EQ(characters[149], (ByteRange{297, 300}));
  EXPECT_EQ(characters[150], (ByteRange{300, 301}));

  EXPECT_EQ(EditBuffer("a" + kFlag).ax_characters(), (std::vector<ByteRange>{{0, 1}, {1, 9}}));
}

TEST(EditBuffer, SelectAxOrdersTheEnds) {
  EditBuffer buffer("a" + kFlag + "b");
  // Set by hand, so that the check for None below shows that select_ax ends a typing run.
  buffer.last_edit = EditKind::Typing;
  // The characters are "a", the flag and "b", starting at bytes 0, 1 and 9. The second argument is
  // the head, so 2 then 1 selects 1 to 9, reversed.
  buffer.select_ax(2, 1);
  EXPECT_EQ(buffer.selection, (ByteRange{1, 9}));
  EXPECT_TRUE(buffer.reversed);
  EXPECT_EQ(buffer.last_edit, EditKind::None);
  buffer.select_ax(0, 7);  // past the end: the text's length
  EXPECT_EQ(buffer.selection, (ByteRange{0, 10}));
  EXPECT_FALSE(buffer.reversed);
}

}  // namespace
}  // namespace ov_ui::text_editor

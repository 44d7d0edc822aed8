// The key tables of the text editor and the context menu.
#include <string>

#include "ov_ui/menu/actions.h"
#include "ov_ui/text_editor/actions.h"

namespace ov_ui {
namespace {

// Pairs the keystroke's text with a new action object of type A. The text is not parsed here, so a
// misspelt key in a table goes unnoticed at this point.
template <class A>
BindingRow table_row(std::string keystroke, const char* context) {
  return BindingRow{std::move(keystroke), std::make_shared<A>(), context};
}

// Adds the types one by one in the order given, by a fold over the comma operator; the cast to
// void drops what add() returns.
template <class... A>
void register_all(ActionRegistry& registry) {
  // Registering twice is harmless: the names stay bound to the same types.
  ((void)registry.add<A>(), ...);
}

}  // namespace

namespace text_editor {

// Covers each action that key_bindings() below puts in a row; an action new to that table belongs
// in this list too.
void register_actions(ActionRegistry& registry) {
  register_all<Left, Right, SelectLeft, SelectRight, WordLeft, WordRight, SelectWordLeft, SelectWordRight, Home, End,
               SelectToHome, SelectToEnd, SelectAll, Backspace, Delete, DeleteWordBackward, DeleteToStart, Undo, Redo,
               Copy, Cut, Paste, Submit, Escape, ShowCharacterPalette>(registry);
}

// Builds the table anew on each call, and each row gets an action object of its own, even where
// several keys lead to the same action, as "home", "up" and "cmd-left" do.
std::vector<BindingRow> key_bindings() {
  constexpr const char* kContext = "OvTextEditor";
  // The option-key rows are made from the modifier's word, which is "alt" here.
  const std::string alt = "alt";
  // As Keystroke::parse() reads these words, "secondary" and "cmd" set the same control flag and
  // "ctrl" sets meta, so "ctrl-cmd-space" needs both. alt + "-shift-left" becomes
  // "alt-shift-left": alt, shift and the key "left".
  return {
      table_row<Backspace>("backspace", kContext),
      table_row<Delete>("delete", kContext),
      table_row<Left>("left", kContext),
      table_row<Right>("right", kContext),
      table_row<SelectLeft>("shift-left", kContext),
      table_row<SelectRight>("shift-right", kContext),
      table_row<WordLeft>(alt + "-left", kContext),
      table_row<WordRight>(alt + "-right", kContext),
      table_row<SelectWordLeft>(alt + "-shift-left", kContext),
      table_row<SelectWordRight>(alt + "-shift-right", kContext),
      table_row<DeleteWordBackward>(alt + "-backspace", kContext),
      table_row<SelectAll>("secondary-a", kContext),
      table_row<Home>("home", kContext),
      table_row<End>("end", kContext),
      table_row<Home>("up", kContext),
      table_row<End>("down", kContext),
      table_row<SelectToHome>("shift-home", kContext),
      table_row<SelectToEnd>("shift-end", kContext),
      table_row<Copy>("secondary-c", kContext),
      table_row<Cut>("secondary-x", kContext),
      table_row<Paste>("secondary-v", kContext),
      table_row<Undo>("secondary-z", kContext),
      table_row<Redo>("secondary-shift-z", kContext),
      table_row<Submit>("enter", kContext),
      table_row<Escape>("escape", kContext),
      table_row<Home>("cmd-left", kContext),
      table_row<End>("cmd-right", kContext),
      table_row<SelectToHome>("cmd-shift-left", kContext),
      table_row<SelectToEnd>("cmd-shift-right", kContext),
      table_row<DeleteToStart>("cmd-backspace", kContext),
      table_row<ShowCharacterPalette>("ctrl-cmd-space", kContext),
  };
}

}  // namespace text_editor

namespace menu {

void register_actions(ActionRegistry& registry) {
  register_all<SelectNext, SelectPrevious, Confirm, Cancel, ShowContextMenu>(registry);
}

// "up", "down", "enter" and "escape" stand in the text editor's table too, for other actions; the
// context in the row is what tells the two apart.
std::vector<BindingRow> key_bindings() {
  constexpr const char* kContext = "OvContextMenu";
  return {
      table_row<SelectNext>("down", kContext),
      table_row<SelectPrevious>("up", kContext),
      table_row<Confirm>("enter", kContext),
      table_row<Confirm>("space", kContext),
      table_row<Cancel>("escape", kContext),
      table_row<ShowContextMenu>("shift-f10", ""),
  };
}

}  // namespace menu
}  // namespace ov_ui

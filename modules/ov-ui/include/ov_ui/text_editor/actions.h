// The text editor's actions and key bindings (key context "OvTextEditor").
// The editor handles them; the kit's set-up binds them.
#pragma once

#include <string_view>
#include <vector>

#include "ov_ui/keys/action.h"
#include "ov_ui/keys/key_router.h"

namespace ov_ui::text_editor {

// clang-format off
struct Left : UnitAction<Left> { static constexpr std::string_view kName = "ov_text_editor::Left"; };
// The string is the action's identity, not the C++ path: this type is ov_ui::text_editor::Right,
// but registry and listeners know it as "ov_text_editor::Right".
struct Right : UnitAction<Right> { static constexpr std::string_view kName = "ov_text_editor::Right"; };
// Selecting needs a type of its own: a flag added to Left would be lost in clone(), which
// default-constructs, and ignored by equals(), which compares names only.
struct SelectLeft : UnitAction<SelectLeft> { static constexpr std::string_view kName = "ov_text_editor::SelectLeft"; };
struct SelectRight : UnitAction<SelectRight> { static constexpr std::string_view kName = "ov_text_editor::SelectRight"; };
struct WordLeft : UnitAction<WordLeft> { static constexpr std::string_view kName = "ov_text_editor::WordLeft"; };
struct WordRight : UnitAction<WordRight> { static constexpr std::string_view kName = "ov_text_editor::WordRight"; };
struct SelectWordLeft : UnitAction<SelectWordLeft> { static constexpr std::string_view kName = "ov_text_editor::SelectWordLeft"; };
struct SelectWordRight : UnitAction<SelectWordRight> { static constexpr std::string_view kName = "ov_text_editor::SelectWordRight"; };
// Each kName must be unique: the registry refuses a taken name, and on_action<A> casts to A on the
// name alone, so a string copied from another action would hand its listener the wrong type.
struct Home : UnitAction<Home> { static constexpr std::string_view kName = "ov_text_editor::Home"; };
struct End : UnitAction<End> { static constexpr std::string_view kName = "ov_text_editor::End"; };
struct SelectToHome : UnitAction<SelectToHome> { static constexpr std::string_view kName = "ov_text_editor::SelectToHome"; };
struct SelectToEnd : UnitAction<SelectToEnd> { static constexpr std::string_view kName = "ov_text_editor::SelectToEnd"; };
struct SelectAll : UnitAction<SelectAll> { static constexpr std::string_view kName = "ov_text_editor::SelectAll"; };
struct Backspace : UnitAction<Backspace> { static constexpr std::string_view kName = "ov_text_editor::Backspace"; };
struct Delete : UnitAction<Delete> { static constexpr std::string_view kName = "ov_text_editor::Delete"; };
struct DeleteWordBackward : UnitAction<DeleteWordBackward> { static constexpr std::string_view kName = "ov_text_editor::DeleteWordBackward"; };
struct DeleteToStart : UnitAction<DeleteToStart> { static constexpr std::string_view kName = "ov_text_editor::DeleteToStart"; };
struct Undo : UnitAction<Undo> { static constexpr std::string_view kName = "ov_text_editor::Undo"; };
struct Redo : UnitAction<Redo> { static constexpr std::string_view kName = "ov_text_editor::Redo"; };
struct Copy : UnitAction<Copy> { static constexpr std::string_view kName = "ov_text_editor::Copy"; };
struct Cut : UnitAction<Cut> { static constexpr std::string_view kName = "ov_text_editor::Cut"; };
// Carries no text, and JSON arguments given when it is built by name are ignored; the handler has
// to obtain what it inserts.
struct Paste : UnitAction<Paste> { static constexpr std::string_view kName = "ov_text_editor::Paste"; };
struct Submit : UnitAction<Submit> { static constexpr std::string_view kName = "ov_text_editor::Submit"; };
// A bubble listener that takes this ends the dispatch; it must call propagate() when it has
// nothing to do, or outer elements, such as a popover around the editor, never get their turn at
// the key.
struct Escape : UnitAction<Escape> { static constexpr std::string_view kName = "ov_text_editor::Escape"; };
// An action added to this list must also be registered before it is bound, since KeyRouter::bind()
// refuses an unregistered one.
struct ShowCharacterPalette : UnitAction<ShowCharacterPalette> { static constexpr std::string_view kName = "ov_text_editor::ShowCharacterPalette"; };
// clang-format on

void register_actions(ActionRegistry& registry);
// The 31 bindings, in table order.
std::vector<BindingRow> key_bindings();

}  // namespace ov_ui::text_editor

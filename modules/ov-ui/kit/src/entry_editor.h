// The text editor that a numeric or hex entry opens in place of its
// readout: made with its text all selected, focused, and listened to until
// it closes.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui/update.h"

namespace ov_ui::deck::entry {

struct EditorSettings {
  std::string text;
  std::string label;  // accessible
  std::string id;     // accessible identifier
  std::optional<int> tab_index;
  QColor color;
  text_editor::Align align = text_editor::Align::Left;
};

struct EditorHandlers {
  std::function<void()> submitted;
  std::function<void()> escaped;
  // Focus left the editor for another widget of the window.
  std::function<void()> focus_left;
};

class EntryEditor {
 public:
  // Opens the editor as a child of `parent` (the caller lays it out) and
  // moves keyboard focus into it.
  EntryEditor(QWidget& parent, const EditorSettings& settings, EditorHandlers handlers);
  ~EntryEditor();
  EntryEditor(const EntryEditor&) = delete;
  EntryEditor& operator=(const EntryEditor&) = delete;

  text_editor::TextEditorView* view() const { return view_; }
  // The typed text without a composition, white space trimmed at both ends.
  std::string typed_text() const;
  // The editor's error, for assistive technology (it reads as invalid).
  void set_error(std::optional<std::string> message);
  bool has_focus() const;

  // Stops listening and, when the editor held focus, moves it to
  // `focus_to`; the editor goes when control returns to the event loop.
  void close(QWidget* focus_to);

 private:
  QPointer<text_editor::TextEditorView> view_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace ov_ui::deck::entry

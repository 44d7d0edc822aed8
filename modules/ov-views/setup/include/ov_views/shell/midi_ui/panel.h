// The widgets the service pages of the Setup window (Agents, OSC, MIDI) are
// built from, in the page kit's tones: a page heading and sections, a
// captioned field, notes, disclosure labels, display readouts (one of them
// selectable), help tooltips and the on/off switches of a service and of one
// option. Callers render them by element id in every draw.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/paragraph.h"

namespace ov_ui::deck {
class DeckText;
namespace glyph {
class GlyphIcon;
}
namespace lights {
class Led;
class VfdText;
}
}  // namespace ov_ui::deck
namespace ov_ui::text_editor {
class TextEditorView;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::midi_ui::panel {

using model_host::ModelHost;
using setup::kit::Stack;

// The heading at the top of a service page: the page header without a line
// height of its own.
setup::kit::PageHeader::Props heading(const QString& title, const QString& blurb, bool dark);
// A printed box; an empty note prints none.
setup::kit::SettingsBox::Props section(const QString& title, const QString& note);
// A short explanation in the caption tone.
setup::kit::Paragraph::Props note(const QString& text, bool dark);

// A caption above one control, which the caller renders into control().
class Field : public QWidget {
 public:
  explicit Field(QWidget* parent = nullptr);
  void set(const QString& caption, bool dark);
  Stack& control() { return *control_; }

 private:
  ov_ui::deck::DeckText* caption_;
  Stack* control_;
};

// The label of something that opens and closes, with its disclosure glyph.
class DisclosureLabel : public QWidget {
 public:
  explicit DisclosureLabel(QWidget* parent = nullptr);
  void set(const QString& text, bool open, bool dark);

 private:
  ov_ui::deck::glyph::GlyphIcon* glyph_;
  ov_ui::deck::DeckText* text_;
};

// A smoked-glass window holding one line of display text.
class Readout : public ov_ui::deck::surfaces::SmokedGlass {
 public:
  struct Props {
    QString text;
    bool lit = false;
    std::uint16_t weight = 500;
    float size = 11;
  };
  explicit Readout(QWidget* parent = nullptr);
  void set(const Props& props);

 private:
  ov_ui::deck::lights::VfdText* text_;
};

// A service's status: a smoked-glass window with a green activity lamp and
// the status text in capitals, lit while the service is up.
class StatusDisplay : public ov_ui::deck::surfaces::SmokedGlass {
 public:
  struct Props {
    QString text;
    bool text_lit = false;
    bool lamp_lit = false;
    std::uint16_t weight = 600;
  };
  explicit StatusDisplay(QWidget* parent = nullptr);
  void set(const Props& props);

 private:
  ov_ui::deck::lights::Led* lamp_;
  ov_ui::deck::lights::VfdText* text_;
};

// A read-only one-line editor: the text can be selected and copied, not
// changed. Its editor lives as long as the line is drawn under its id, and
// starts over (caret at the end, nothing selected) when the text changes.
class ReadOnlyLine : public QWidget {
 public:
  explicit ReadOnlyLine(QWidget* parent = nullptr);
  void set(const std::string& text, const std::string& id, const std::string& label);
  ov_ui::text_editor::TextEditorView& editor() { return *editor_; }

 private:
  ov_ui::text_editor::TextEditorView* editor_ = nullptr;
};

// What a selectable readout is announced as: "Address" for the agent
// server's endpoint, "Send to" for any other.
std::string readout_label(std::string_view id);

// A glass window `width` px wide holding a ReadOnlyLine in display cyan.
// Render it under the line's id.
class SelectableReadout : public ov_ui::deck::surfaces::SmokedGlass {
 public:
  explicit SelectableReadout(QWidget* parent = nullptr);
  void set(const std::string& text, int width);
  ReadOnlyLine& line() { return *line_; }

 private:
  ReadOnlyLine* line_;
};

// The help shown while the pointer rests on a key: dark in both finishes,
// wrapping at 360 px.
class Tooltip : public QWidget {
 public:
  explicit Tooltip(const QString& text, QWidget* parent = nullptr);
  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

// Holds a key (or any control), rendered by the caller into content(), and
// shows `text` in a Tooltip while the pointer rests on it. Render it under
// help_id(text).
class Help : public QWidget {
 public:
  explicit Help(QWidget* parent = nullptr);
  ~Help() override;
  void set(const QString& text);
  Stack& content() { return *content_; }
  // The tooltip on screen, if any.
  Tooltip* tooltip() const { return tooltip_.data(); }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void show_tooltip();

  QString text_;
  Stack* content_;
  QPointer<Tooltip> tooltip_;
  ov_ui::Task pending_;
};
std::string help_id(const QString& text);

// A handler that runs `closure` on `page` while the page exists; whatever
// comes with the invocation (a click, a switch's new state) is dropped: the
// page decides from its own state what the press means.
template <class Page, class Closure>
auto action(Page* page, Closure closure) {
  return [weak = QPointer<Page>(page), closure = std::move(closure)](auto&&...) {
    if (Page* live = weak.data()) ov_ui::update([&] { closure(*live); });
  };
}

// The control sound of a toggle's feedback: a press 2, a step 4, else the
// new state (0 off, 1 on).
std::uint8_t feedback_sound(ov_ui::deck::keys::KeyFeedback feedback);

// An on/off key with a green lamp that plays the switch sound through the
// model host (not while a modal dialog is up) and then runs `handler`.
ov_ui::deck::keys::ToggleKey::Props toggle_key(std::string id, const QString& label, bool on,
                                               std::function<void()> handler, ModelHost& host);

// The switch of a whole service ("OSC in", "MCP server"): the toggle key
// ("services/power/" and the label) and the label in capitals.
class Power : public QWidget {
 public:
  explicit Power(QWidget* parent = nullptr);
  void set(const QString& label, bool on, ModelHost& host, std::function<void()> handler, bool dark);

 private:
  ov_ui::deck::keys::ToggleKey* key_;
  ov_ui::deck::DeckText* label_;
};

// A captioned switch for one option ("Feedback"), with what it does beside
// the switch when given.
class Rocker : public QWidget {
 public:
  explicit Rocker(QWidget* parent = nullptr);
  void set(std::string id, const QString& label, bool on, ModelHost& host, std::function<void()> handler, bool dark,
           std::optional<setup::kit::Paragraph::Props> note = std::nullopt);

 private:
  ov_ui::deck::DeckText* caption_;
  ov_ui::deck::keys::ToggleKey* key_;
  setup::kit::Paragraph* note_;
};

}  // namespace ov_views::shell::midi_ui::panel

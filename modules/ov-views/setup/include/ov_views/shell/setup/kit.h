// The pieces the Setup window and its pages share: the three text tones of
// each finish, the page header, the printed box around a group of settings,
// the faceplate behind a container, the page's push key and the press
// handler of keys and rail items. Every piece takes the finish as `dark`
// (the black panel) and keeps nothing between draws.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ov_ui/deck/keys.h"
#include "ov_ui/update.h"

namespace ov_ui::deck {
class DeckText;
namespace surfaces {
class PrintedBox;
}
}  // namespace ov_ui::deck

namespace ov_views::shell::setup::kit {

class Paragraph;
class Stack;

enum class Tone : std::uint8_t {
  Title,    // page titles and headings, rail titles, the window's default text
  Muted,    // page blurbs, the rail's current-page marker
  Caption,  // rail subtitles and footnotes, captions above controls, notes
};
QColor tone(Tone tone, bool dark);

// The header at the top of a page: the title in capitals over the blurb,
// which wraps at 480 px. Rendered under "page-header/<title>" (page_header_id)
// by the pages; the service pages' heading has no line height of its own.
class PageHeader : public QWidget {
 public:
  struct Props {
    bool dark = false;
    QString title;
    QString blurb;
    std::optional<float> line_height = 15.8f;
  };
  explicit PageHeader(QWidget* parent = nullptr);
  void set(const Props& props);

 private:
  ov_ui::deck::DeckText* title_;
  Paragraph* blurb_;
};
std::string page_header_id(const QString& title);

// A titled group of settings taking its parent's width: the control kit's
// printed box, with the title as the accessibility label. Its content is a
// column of the caller's.
class SettingsBox : public QWidget {
 public:
  struct Props {
    QString title;
    std::optional<QString> note;
    int gap = 10;
  };
  explicit SettingsBox(QWidget* parent = nullptr);
  // Renders the box; the caller then renders the content between
  // content().begin() and content().end().
  void set(const Props& props);
  Stack& content() { return *content_; }

 private:
  ov_ui::deck::surfaces::PrintedBox* box_;
  Stack* content_;
};

// The push key of the Setup pages: the control kit's key with its settings.
using Key = ov_ui::deck::keys::Key::Props;

// A press handler that runs `action` on `view` inside an update while the
// view exists and does nothing once it is gone.
template <class View, class Action>
std::function<void()> on_press(View* view, Action action) {
  return [weak = QPointer<View>(view), action = std::move(action)] {
    if (View* live = weak.data()) ov_ui::update([&] { action(*live); });
  };
}

}  // namespace ov_views::shell::setup::kit

// The library's fixed controls around the tile grid, made once and given
// their props by every render.
#pragma once

#include <QPointer>

#include "ov_ui/update.h"
#include "ov_views/shell/library/look_library.h"

class QLabel;

namespace ov_ui::deck {
class DeckText;
namespace keys {
class SelectorKeys;
class IconKey;
}  // namespace keys
}  // namespace ov_ui::deck
namespace ov_ui::text_input {
class TextInput;
}
namespace ov_views::shell::theme {
class PanelKeyView;
}

namespace ov_views::shell::library {

struct LookLibrary::Parts {
  ov_ui::deck::keys::SelectorKeys* tabs = nullptr;
  QWidget* close_help = nullptr;
  ov_ui::deck::keys::IconKey* close = nullptr;
  theme::PanelKeyView* clean = nullptr;
  ov_ui::text_input::TextInput* search = nullptr;
  QWidget* chip_row = nullptr;
  ov_ui::deck::keys::SelectorKeys* chip_featured = nullptr;
  ov_ui::deck::keys::SelectorKeys* chip_saved = nullptr;
  theme::PanelKeyView* browse = nullptr;
  QLabel* hint = nullptr;
  QLabel* error = nullptr;
  QLabel* previews = nullptr;
  theme::PanelKeyView* use_frame = nullptr;
  ov_ui::Subscription close_tip;
};

}  // namespace ov_views::shell::library

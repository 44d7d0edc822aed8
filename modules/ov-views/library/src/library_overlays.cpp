// The library's two overlays: the browse popover with its list of
// collections and use cases, and the tile menu of one look.
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "library_colors.h"
#include "library_parts.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/popover/popover.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/library/browse.h"
#include "ov_views/shell/library/look_library.h"
#include "ov_views/shell/theme/theme.h"

namespace ov_views::shell::library {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

// One row of the browse list: the check mark of the chosen filter and the
// title.
class BrowseRowView final : public QWidget {
 public:
  BrowseRowView(std::function<void()> chosen, QWidget* parent) : QWidget(parent), chosen_(std::move(chosen)) {
    // With this attribute Qt repaints the row when the pointer enters or leaves it. paintEvent
    // reads underMouse(), so without it the hover tint would wait for the next unrelated repaint.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(30);
  }
  // Writes every piece of the row's shown state on each render, so nothing shown is left over from
  // the last one. The row knows no filter: it only calls chosen_, which BrowseList has bound to
  // this row's value.
  void set(const BrowseRow& row, bool selected, bool highlighted, ov_ui::a11y::SetPosition place,
           const Colors& colors) {
    title_ = QString::fromUtf8(row.title.data(), qsizetype(row.title.size()));
    selected_ = selected;
    highlighted_ = highlighted;
    colors_ = colors;
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::ListBoxOption;
    node.label = title_.toStdString();
    node.apply(*this, "library/browse/" + std::string(row.value));
    ov_ui::a11y::set_selected(*this, selected);
    ov_ui::a11y::set_position(*this, place);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { chosen_(); });
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = colors_.primary;
    // Selected wins over highlighted: a row that is both gets the 10 percent tint of the chosen
    // filter, and the ring below still shows where the keys are.
    if (selected_) fill.setAlphaF(0.1);
    else if (highlighted_ || underMouse()) fill.setAlphaF(0.06);
    else fill = Qt::transparent;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    // The keys' cursor: a tint this faint alone is lost on either finish.
    if (highlighted_) ov_ui::deck::paint_focus_ring(painter, QRectF(rect()), 4);
    painter.setPen(selected_ ? colors_.primary : colors_.secondary);
    QFont check = font();
    check.setPixelSize(9);
    check.setWeight(QFont::Black);
    painter.setFont(check);
    if (selected_) painter.drawText(QRectF(8, 0, 12, height()), Qt::AlignCenter, QStringLiteral("✓"));
    QFont text = font();
    text.setPixelSize(12);
    painter.setFont(text);
    // The check sits between x 8 and 20, and the title starts at 28 with or without a check, so
    // the titles line up. Taking 36 off the width leaves 8 free at the right: a row 250 wide gives
    // the title 28 to 242.
    painter.drawText(QRectF(28, 0, width() - 36, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) chosen_();
  }

 private:
  std::function<void()> chosen_;
  QString title_;
  bool selected_ = false;
  bool highlighted_ = false;
  Colors colors_;
  ov_ui::Subscription click_;
};

namespace {

// A heading in the deck's own painted text, which draws in the colour it is
// given: a label's palette gave way to the window's text colour, dark on
// the black finish's ground.
DeckText* heading(QBoxLayout* into, QWidget* parent, QMargins margins) {
  auto* box = new QWidget(parent);
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(margins);
  auto* text = new DeckText(box);
  line->addWidget(text);
  line->addStretch(1);
  into->addWidget(box);
  return text;
}

// A screen reader hears a heading among the rows it heads.
void read_as_heading(DeckText& text, std::string_view shown, std::string_view id) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Heading;
  node.label = ov_ui::a11y::as_written(shown);
  node.apply(text, id);
}

void put(DeckText& text, std::string_view shown, float size, const QColor& colour) {
  text.set(DeckText::Props{QString::fromUtf8(shown.data(), qsizetype(shown.size())), DeckFont{size, 650, 115, false},
                           colour, 0, 1, std::nullopt});
}

}  // namespace

// The popover's content: it takes the keyboard focus each time it opens, so
// the arrow keys move its highlight instead of the movie or the tiles.
class LookLibrary::BrowseList final : public QWidget {
 public:
  // Builds the rows and headings once, in the order of kBrowseRows; later renders only restyle
  // them in set(). That keeps row_views_[i] and kBrowseRows[i] the same entry, which set() and the
  // keyboard cursor both count on.
  explicit BrowseList(LookLibrary& library, QWidget* parent = nullptr) : QWidget(parent), library_(library) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = heading(column, this, QMargins(8, 0, 8, 0));
    auto* rows = new QWidget(this);
    rows->setObjectName("library/browse-rows");
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    column->addWidget(rows);
    for (std::size_t i = 0; i < kBrowseRowCount; ++i) {
      const BrowseRow& row = kBrowseRows[i];
      if (!row.heading.empty()) {
        // A row with a heading text opens a group, so its heading goes into the layout just before
        // it. The stored view points into kBrowseRows, and set() paints from it again on each
        // render.
        headings_.push_back({heading(rows_, rows, QMargins(8, 10, 8, 4)), row.heading});
        read_as_heading(*headings_.back().first, row.heading, "library/browse-heading-" + std::to_string(i));
      }
      auto* view = new BrowseRowView([this, value = std::string(row.value)] { library_.choose_browse_filter(value); },
                                     rows);
      rows_->addWidget(view);
      row_views_.push_back(view);
    }
    ov_ui::set_key_context(this, "OvPopover");
    setFocusPolicy(Qt::StrongFocus);
    keys_ = ov_ui::on_key_down(this, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
      const auto& k = key.keystroke;
      // The modifiers are folded into one flag, so browse_key cannot tell Shift from Ctrl. An
      // empty result means the key is not for the list: the handler returns without stopping it,
      // and it can travel on to other handlers.
      const auto moved = library::browse_key(library_.browse_cursor_, k.key, k.control || k.alt || k.shift || k.meta || k.function);
      if (!moved) return;
      context.stop_propagation();
      library_.browse_cursor_ = moved->cursor;
      if (moved->chosen) library_.choose_browse_filter(std::string(kBrowseRows[*moved->chosen].value), true);
      library_.redraw();
    });
    // After the popover has focused its panel.
    ov_ui::defer([weak = QPointer<QWidget>(this)] {
      // The second deferral is queued only when the first one runs, so it comes behind what was
      // queued in the meantime. The popover can be closed before either runs, hence the weak
      // pointer.
      ov_ui::defer([weak] {
        if (weak) weak->setFocus(Qt::PopupFocusReason);
      });
    });
  }

  void set(bool dark) {
    // Each render of the popover starts its content from a clear node.
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::ListBox;
    node.label = "Browse library";
    node.apply(*this, "library/browse-list");
    const Colors colors = library_colors(dark);
    put(*title_, "BROWSE LIBRARY", 9, colors.primary);
    for (auto& [text, shown] : headings_) put(*text, shown, 7.5f, colors.heading);
    // Screen-reader positions count from 1 and leave the headings out: with 12 rows the first is 1
    // of 12.
    for (std::size_t i = 0; i < row_views_.size(); ++i)
      row_views_[i]->set(kBrowseRows[i], kBrowseRows[i].value == library_.browse_filter_, i == library_.browse_cursor_,
                         {int(i) + 1, int(row_views_.size())}, colors);
    // The keys move the lit row, not the focus: a screen reader hears the
    // lit row as focused, as in a menu.
    const std::size_t lit = library_.browse_cursor_;
    // A cursor that points at no row gives a null descendant instead of an index past the end.
    ov_ui::a11y::set_active_descendant(*this, lit < row_views_.size() ? row_views_[lit] : nullptr);
  }

 private:
  LookLibrary& library_;
  DeckText* title_;
  QVBoxLayout* rows_;
  std::vector<std::pair<DeckText*, std::string_view>> headings_;
  std::vector<BrowseRowView*> row_views_;
  ov_ui::Subscription keys_;
};

// An overlay is shown by asking the scope for it between begin() and end(). To close one, its
// state is cleared and the library redrawn, so the next pass no longer asks for it.
void LookLibrary::render_overlays(bool dark) {
  auto& scope = *overlay_scope_;
  scope.begin();
  // The anchor is measured only while the browse key is on screen. A search hides the chip row and
  // the key with it; the last measured rectangle then keeps an open popover where it was.
  if (browse_open_ && parts_->browse->isVisible()) {
    QWidget* key = parts_->browse;
    browse_anchor_ = QRectF(key->mapTo(window(), QPointF(0, 0)), QSizeF(key->size()));
  }
  if (browse_open_ && browse_anchor_) {
    auto& popover = scope.child<ov_ui::popover::Popover>("library/browse-popover");
    ov_ui::popover::Popover::Props props;
    props.id = "library/browse-popover";
    props.title = QStringLiteral("Browse library");
    props.width = 270;
    // The finish's own ground, which its text colours are made for.
    props.style = ov_ui::popover::PopoverStyle::Panel;
    props.anchor = ov_ui::popover::PopoverAnchor{
        {browse_anchor_->x(), browse_anchor_->y(), browse_anchor_->width(), browse_anchor_->height()},
        ov_ui::popover::PopoverSide::Below};
    props.content = [this, dark](ov_ui::ElementScope& content) {
      content.child<BrowseList>("library/browse-list", *this).set(dark);
    };
    props.on_event = [this](ov_ui::popover::PopoverEvent) {
      browse_open_ = false;
      redraw();
    };
    popover.set(std::move(props));
  }

  const auto& looks = model_looks();
  // The look is found by id on each render, since its index shifts when looks are added or
  // removed. An id that is no longer in the model gives end(), and the menu is not drawn.
  const auto menu_look = tile_menu_ ? std::find_if(looks.begin(), looks.end(),
                                                   [&](const Look& look) { return look.id == tile_menu_->look_id; })
                                    : looks.end();
  if (menu_look != looks.end()) {
    const auto& model = model_host_->model();
    // Empty means the session has no cue list, 0 that the list is there but holds nothing;
    // tile_menu_entries is told the difference.
    std::optional<std::size_t> session_looks;
    if (model.state.session.cues) session_looks = model.state.session.cues->size();
    auto items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>();
    for (const auto& entry : tile_menu_entries(menu_look->is_user, model.can_edit_perform(), session_looks))
      items->push_back(ov_ui::menu::Item{entry.id, QString::fromStdString(entry.label), entry.enabled,
                                         entry.destructive, std::nullopt, std::nullopt});
    auto& menu = scope.child<ov_ui::menu::ContextMenu>("library/tile-menu");
    ov_ui::menu::ContextMenu::Props props;
    props.items = std::move(items);
    props.id = "library/tile-menu";
    props.label = QString::fromStdString(menu_look->name);
    props.position = tile_menu_->anchor;
    // The id and name are copied, because the looks vector that menu_look points into can change
    // while the menu is open. An event other than a selection reaches tile_menu_chosen() with no
    // choice.
    props.on_event = [this, id = menu_look->id, name = menu_look->name](const ov_ui::menu::ContextMenuEvent& event) {
      std::optional<std::string> chosen;
      if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected) chosen = event.id;
      tile_menu_chosen(id, name, chosen);
    };
    menu.set(std::move(props));
  }
  scope.end();
}

}  // namespace ov_views::shell::library

// The library's record, its construction, how it follows the model host's
// events and the render that lays out the header, the tiles and the footer.
#include "ov_views/shell/library/look_library.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <optional>
#include <utility>

#include "library_colors.h"
#include "library_parts.h"
#include "look_tile.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/deck/wrap_layout.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui/text_input/text_input.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/model_host/thumbnail_cache.h"
#include "ov_views/shell/library/browse.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/theme/theme.h"

namespace ov_views::shell::library {

namespace mh = model_host;
using ov_prefs::Key;
using ov_ui::deck::keys::SelectorKeys;
using ov_ui::deck::keys::SelectorOption;

namespace {

// Model changes that redraw the library, and those that may change what its
// thumbnails show.
constexpr ov_model::changes::Changes kRedrawChanges = 0x2CA;
// Both bits of this mask are also in kRedrawChanges (0x2CA & 0x208 is 0x208), so a change that
// refreshes the thumbnails redraws the library too.
constexpr ov_model::changes::Changes kThumbnailChanges = 0x208;

// Gives null for a preference that is not in the layout map. The pointer goes into the model's own
// map, so it serves within one render and must not be kept. Callers still ask for the type with
// get_if, which can come back empty as well.
const ov_prefs::PrefValue* layout_pref(const ov_model::model::Model& model, Key key) {
  const auto found = model.state.layout.find(key);
  return found == model.state.layout.end() ? nullptr : &found->second;
}

// Pixel sizes are whole numbers in QFont, so the size is rounded: 10.5 would become 11. Font and
// palette are copied from the label and changed in one point each, which leaves the rest as it
// was.
void set_line(QLabel& label, const QString& text, double size, const QColor& colour) {
  label.setText(text);
  QFont font = label.font();
  font.setPixelSize(int(std::round(size)));
  label.setFont(font);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
}

QLabel* line(const char* id, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(id);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// One section: its header strip and its tiles in rows.
class SectionBlock final : public QWidget {
 public:
  explicit SectionBlock(QWidget* parent = nullptr)
      : QWidget(parent), header_(new ov_ui::deck::surfaces::SectionHeader({}, this)), grid_(new QGridLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(header_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(14);
    grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addLayout(grid_);
    // This scope gets no layout, unlike looks_scope_: it makes and keeps the tiles, while place()
    // decides their cells.
    tiles_ = std::make_unique<ov_ui::ElementScope>(this);
  }
  ov_ui::deck::surfaces::SectionHeader& header() { return *header_; }
  ov_ui::ElementScope& tiles() { return *tiles_; }
  // Puts a tile in its cell and touches the layout only when the cell has changed. Going from
  // three columns to two, the third tile leaves row 0, column 2 for row 1, column 0.
  // removeWidget() only takes it out of the layout; the tile itself lives on.
  void place(QWidget& tile, int row, int column) {
    if (grid_->indexOf(&tile) >= 0) {
      int r = 0, c = 0, rs = 0, cs = 0;
      grid_->getItemPosition(grid_->indexOf(&tile), &r, &c, &rs, &cs);
      if (r == row && c == column) return;
      grid_->removeWidget(&tile);
    }
    grid_->addWidget(&tile, row, column, Qt::AlignLeft | Qt::AlignTop);
  }

 private:
  ov_ui::deck::surfaces::SectionHeader* header_;
  QGridLayout* grid_;
  std::unique_ptr<ov_ui::ElementScope> tiles_;
};

// "Surprise me" and "Mutate" above the sections. In a narrow sidebar the
// keys take the compact padding to share the row, and the second goes to a
// line of its own only when even that is too wide.
class ActionRow final : public QWidget {
 public:
  explicit ActionRow(QWidget* parent = nullptr) : QWidget(parent) {
    auto* row = new ov_ui::deck::WrapLayout(this, 6);
    surprise_ = new theme::PanelKeyView(this);
    mutate_ = new theme::PanelKeyView(this);
    row->addWidget(surprise_);
    row->addWidget(mutate_);
  }
  void set(theme::PanelKey surprise, theme::PanelKey mutate) {
    // The keys are kept so that resizeEvent() can fit them again at a new width without waiting
    // for a render.
    keys_ = {std::move(surprise), std::move(mutate)};
    fit();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    fit();
  }

 private:
  void fit() {
    if (!keys_) return;
    auto [surprise, mutate] = *keys_;
    // Tries the roomy padding first, then the compact one, and measures each by setting the keys
    // and reading their widths back. At 110 and 100 wide they need 216 with the gap of 6, so a row
    // 200 wide takes the compact pass. If that is too wide as well, the loop ends with the compact
    // keys in place and the wrap layout breaks the line.
    for (const bool compact : {false, true}) {
      surprise.compact = compact;
      mutate.compact = compact;
      surprise_->set(surprise);
      mutate_->set(mutate);
      // The 6 is the spacing given to WrapLayout in the constructor; the two must agree, or this
      // sum and the layout would judge the fit differently.
      if (surprise_->width() + 6 + mutate_->width() <= width()) return;
    }
  }

  theme::PanelKeyView* surprise_;
  theme::PanelKeyView* mutate_;
  std::optional<std::pair<theme::PanelKey, theme::PanelKey>> keys_;
};

}  // namespace

// Builds the fixed controls once and leaves their content to render(), which gives them new props
// each time. The cache is looked up through the member model_host_, since the parameter has been
// moved from by then.
LookLibrary::LookLibrary(std::shared_ptr<mh::ModelHost> model_host, std::function<std::optional<double>()> live_width,
                         QWidget* parent)
    : QWidget(parent),
      model_host_(std::move(model_host)),
      live_width_(std::move(live_width)),
      cache_(mh::ThumbnailCache::of(*model_host_)),
      parts_(std::make_unique<Parts>()),
      render_request_([this] { render(); }) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Looks";
  node.apply(*this, "library");
  ov_ui::deck::deck_font(*this, ov_ui::deck::DeckFont{12, 400, 100, false});

  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  column_ = new QWidget(this);
  column_->setObjectName("library/column");
  root->addWidget(column_, 1);
  groove_ = new ResizeGroove(this);
  root->addWidget(groove_);
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The header.
  auto* header = new QWidget(column_);
  header->setObjectName("library/header");
  auto* rows = new QVBoxLayout(header);
  rows->setContentsMargins(14, 12, 14, 10);
  rows->setSpacing(10);
  auto* tabs_row = new QHBoxLayout;
  tabs_row->setSpacing(4);
  parts_->tabs = new SelectorKeys(header);
  tabs_row->addWidget(parts_->tabs, 0, Qt::AlignVCenter);
  tabs_row->addStretch(1);
  parts_->close_help = new QWidget(header);
  parts_->close_help->setObjectName("sidebar/close-help");
  auto* close_layout = new QHBoxLayout(parts_->close_help);
  close_layout->setContentsMargins(0, 0, 0, 0);
  parts_->close = new ov_ui::deck::keys::IconKey(parts_->close_help);
  close_layout->addWidget(parts_->close);
  parts_->close_tip = theme::help(parts_->close_help, QStringLiteral("Close the sidebar (Ctrl+Shift+L)"));
  tabs_row->addWidget(parts_->close_help, 0, Qt::AlignVCenter);
  rows->addLayout(tabs_row);
  parts_->clean = new theme::PanelKeyView(header);
  rows->addWidget(parts_->clean, 0, Qt::AlignLeft);
  parts_->search = new ov_ui::text_input::TextInput(header);
  rows->addWidget(parts_->search);
  parts_->chip_row = new QWidget(header);
  parts_->chip_row->setObjectName("library/chips");
  // The chips wrap onto a second line in a narrow sidebar instead of being
  // drawn over each other.
  auto* chips = new ov_ui::deck::WrapLayout(parts_->chip_row, 4);
  parts_->chip_featured = new SelectorKeys(parts_->chip_row);
  parts_->chip_saved = new SelectorKeys(parts_->chip_row);
  parts_->browse = new theme::PanelKeyView(parts_->chip_row);
  chips->addWidget(parts_->chip_featured);
  chips->addWidget(parts_->chip_saved);
  chips->addWidget(parts_->browse);
  rows->addWidget(parts_->chip_row);
  parts_->hint = line("library/search-hint", header);
  rows->addWidget(parts_->hint);
  parts_->error = line("library/thumbnail-error", header);
  rows->addWidget(parts_->error);
  column->addWidget(header);

  // The looks area, behind smoked glass in either finish: the tiles' and
  // sections' light titles are drawn for it.
  auto* glass = new ov_ui::deck::surfaces::SmokedGlass({5, false}, column_);
  inset_ = glass;
  auto* glass_layout = new QVBoxLayout(glass);
  glass_layout->setContentsMargins(2, 2, 2, 2);
  scroll_ = new QScrollArea(glass);
  scroll_->setObjectName("library/scroll");
  // The tiles take Tab and the kit's Tab scrolls to them: the area itself
  // would be a stop a screen reader hears as nothing.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A thin bar, so that the grid keeps the width its geometry gives it.
  scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 3px; min-height: 24px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setAutoFillBackground(false);
  looks_ = new QWidget;
  looks_->setAutoFillBackground(false);
  ov_ui::a11y::A11yNode looks_node;
  looks_node.role = ov_ui::a11y::Role::Group;
  looks_node.label = "Looks";
  looks_node.apply(*looks_, "library/looks");
  looks_->setFocusPolicy(Qt::ClickFocus);
  looks_layout_ = new QVBoxLayout(looks_);
  looks_layout_->setContentsMargins(12, 12, 12, 12);
  looks_layout_->setSpacing(22);
  looks_layout_->addStretch(1);
  // The layout is in place before this call, as QScrollArea needs it to be, and from here the
  // scroll area owns looks_, which was made without a parent.
  scroll_->setWidget(looks_);
  // The scroll area fills what it holds; the inset panel shows through here.
  looks_->setAutoFillBackground(false);
  glass_layout->addWidget(scroll_);
  auto* glass_row = new QHBoxLayout;
  glass_row->setContentsMargins(6, 0, 0, 0);
  glass_row->addWidget(glass);
  column->addLayout(glass_row, 1);
  looks_scope_ = std::make_unique<ov_ui::ElementScope>(looks_, looks_layout_);

  // The footer.
  auto* footer = new QWidget(column_);
  footer->setObjectName("library/footer");
  footer->setFixedHeight(46);
  auto* footer_row = new QHBoxLayout(footer);
  footer_row->setContentsMargins(14, 0, 14, 0);
  footer_row->setSpacing(6);
  parts_->previews = new QLabel(footer);
  parts_->previews->setObjectName("library/previews");
  footer_row->addWidget(parts_->previews);
  footer_row->addStretch(1);
  parts_->use_frame = new theme::PanelKeyView(footer);
  footer_row->addWidget(parts_->use_frame);
  column->addWidget(footer);

  overlay_scope_ = std::make_unique<ov_ui::ElementScope>(this);

  namespace menus = ov_views::shell::menus;
  subscriptions_.push_back(ov_ui::on_action<menus::PreviousLook>(
      this, [this](const menus::PreviousLook&, ov_ui::DispatchContext&) { step_look(-1); }));
  subscriptions_.push_back(ov_ui::on_action<menus::NextLook>(
      this, [this](const menus::NextLook&, ov_ui::DispatchContext&) { step_look(1); }));
  // One Changed event can pass both tests; the thumbnails are then refreshed before the redraw is
  // asked for. A repeated MediaReady for the generation already noted is ignored, so the previews
  // are not refreshed again for the same media. A new finish only needs new colours, hence a plain
  // redraw.
  subscriptions_.push_back(model_host_->subscribe([this](const mh::ModelEvent& event) {
    if (const auto* changed = std::get_if<mh::event::Changed>(&event)) {
      if (changed->bit & kThumbnailChanges) refresh_thumbnails(false);
      if (changed->bit & kRedrawChanges) redraw();
    } else if (const auto* media = std::get_if<mh::event::MediaReady>(&event)) {
      if (thumbnail_media_ != media->generation) {
        thumbnail_media_ = media->generation;
        refresh_thumbnails(true);
      }
    } else if (std::holds_alternative<mh::event::FinishChanged>(event)) {
      redraw();
    }
  }));
  subscriptions_.push_back(cache_->observe([this] { redraw(); }));
  // Scrolling, or a grid laid out anew, brings other tiles into view: theirs
  // go first.
  // The connections end with the subscriptions, before the children go.
  for (const auto& connection :
       {connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ask_visible_thumbnails(); }),
        connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ask_visible_thumbnails(); })})
    subscriptions_.push_back(ov_ui::Subscription([connection] { QObject::disconnect(connection); }));
  // focusChanged comes from the application for all its widgets, not just for this library, so
  // focus_changed() sorts out whether it matters.
  const auto focus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    focus_changed(now);
  });
  subscriptions_.push_back(ov_ui::Subscription([focus] { QObject::disconnect(focus); }));

  // The first thumbnails wait until the constructor has returned and its caller has gone on; the
  // weak pointer covers a library that is deleted before its turn.
  ov_ui::defer([weak = QPointer<LookLibrary>(this)] {
    if (weak) weak->refresh_thumbnails(true);
  });
  // Called straight away instead of through redraw(), so the controls have their props before the
  // constructor returns.
  render();
}

// The child widgets are deleted later, by the QWidget destructor, and that can move the keyboard
// focus. With the subscriptions gone first, no focusChanged or model event can call into members
// that have already been destroyed.
LookLibrary::~LookLibrary() {
  // Nothing may reach a library being taken apart.
  subscriptions_.clear();
  hover_task_.reset();
  rename_.reset();
}

const std::vector<Look>& LookLibrary::model_looks() const { return model_host_->model().looks; }

void LookLibrary::feedback(std::uint8_t kind) {
  if (model_host_->shut_down() || model_host_->modal_up()) return;
  model_host_->play_control_feedback(kind);
}

// A modal on screen drops the intent for good: it is not queued, so the click has to be made again
// once the modal is gone.
void LookLibrary::dispatch(ov_model::Intent intent) {
  if (model_host_->modal_up()) return;
  model_host_->dispatch_system(std::move(intent));
}

// Ends the preview of a look begun from the library once the keyboard focus is elsewhere. While a
// tile is hovered the preview stays, so nothing happens then. A null widget, as when the
// application loses focus, counts as outside.
void LookLibrary::focus_changed(QWidget* now) {
  const bool inside = now != nullptr && (now == this || isAncestorOf(now));
  if (inside || hovered_tile_ || !audition_) return;
  // Cleared before the dispatch, so a focus change set off by it finds no audition and does not
  // send the intent a second time.
  audition_.reset();
  dispatch(ov_model::intent::Interface{ov_model::intent::interface::PreviewLook{std::nullopt}});
}

void LookLibrary::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the width decides the columns and the tile size; a change of height is left to the scroll
  // area.
  if (event->size().width() != event->oldSize().width()) redraw();
}

void LookLibrary::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ov_ui::deck::paint::paint_faceplate(painter, QRectF(rect()), ov_ui::deck::is_dark(ov_ui::deck::Theme::current()));
}

// Reads the model and the library's own state, works out sections and slots, and hands them to the
// header, tiles, footer, groove and overlays in turn. It stores width_ and tile_slots_ on the way;
// render_header() and render_looks() read them, so they must be set before those calls.
void LookLibrary::render() {
  const auto& model = model_host_->model();
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());

  double width = kLibraryDefaultWidth;
  // The live width wins over the stored one, and the stored one over the default. A stored value
  // of another type, or one that is not finite, is skipped: infinity leaves the default in place.
  if (const auto live = live_width_ ? live_width_() : std::nullopt) {
    width = *live;
  } else if (const auto* stored = layout_pref(model, Key::libraryWidth)) {
    if (const double* value = stored->get_if<double>(); value && std::isfinite(*value)) width = *value;
  }
  width_ = width;

  const std::size_t current = current_position(model.looks, model.look_index);
  bool modified = false;
  // An index past the end, as in an empty library, leaves modified false instead of reading beyond
  // the vector.
  if (model.look_index < model.looks.size()) {
    std::vector<std::size_t> kept;
    for (const auto id : model.trigger_params) kept.push_back(ov_model::index(id));
    modified = look_modified(model.values, model.looks[model.look_index], kept);
  }
  // The query below holds pointers to this list and to the model's recent looks, so both must live
  // until card_sections() has returned.
  std::vector<std::string> favourites;
  if (const auto* stored = layout_pref(model, Key::favouriteLooks))
    if (const auto* list = stored->get_if<ov_prefs::StringArray>()) favourites = *list;

  const Grid grid = grid_for(width);
  const LibraryQuery query{browse_filter_, search_text_, &favourites, &model.recent_looks, current};
  const auto sections = card_sections(model.looks, query);
  // One flat list of slots over all sections. render_looks() walks the same sections and indexes
  // it by a running position, so the two must come from the same pass.
  tile_slots_ = library::tile_slots(sections, grid.columns);
  // A query that trims to nothing is no search: the chips and the action row stay.
  const bool searching = !trimmed_query(search_text_).empty();

  const std::size_t session_looks = model.state.session.cues ? model.state.session.cues->size() : 0;
  const auto* tab = layout_pref(model, Key::sidebarTab);
  const auto* tab_text = tab ? tab->get_if<std::string>() : nullptr;
  render_header(dark, searching, model.looks.size(), session_looks, tab_text && *tab_text == "saved");
  inset_->set({5, false});
  // A look file applied over the library's look is on screen, not a look of
  // the library: no tile is marked as current, nor as changed.
  const std::size_t marked = model.look_file ? model.looks.size() : current;
  // An index past the end stands for no look: with 40 looks the indices run to 39, marked is 40,
  // and no variant in render_looks() equals it. The edited mark needs a current card, so it goes
  // out as well.
  render_looks(sections, grid, marked, modified, favourites, searching);
  render_footer(dark, model.media.kind != ov_host::MediaKind::None);

  groove_->set(ResizeGroove::Props{[this]() -> std::optional<GrooveDrag>& { return groove_drag_; }, width, dark,
                                   model_host_});
  // Comes after render_header(), which shows or hides the chip row: the popover's anchor is
  // measured only when the browse key is visible.
  render_overlays(dark);
  update();
}

void LookLibrary::render_header(bool dark, bool searching, std::size_t look_count, std::size_t session_looks,
                                bool sidebar_saved) {
  const Colors colors = library_colors(dark);
  Parts& p = *parts_;

  // The header has a margin of 14 on both sides: at a width of 300 the tabs get 272.
  const auto tabs = sidebar_tabs(width_ - 28, look_count, session_looks);
  SelectorKeys::Props strip;
  strip.id = "sidebar/tabs";
  strip.label = QStringLiteral("Sidebar");
  for (const auto& tab : tabs) {
    SelectorOption option;
    option.label = QString::fromStdString(tab.label);
    if (tab.value) option.detail = QString::fromStdString(*tab.value);
    if (tab.accessible_label) option.accessible_label = QString::fromStdString(*tab.accessible_label);
    option.help = QString::fromStdString(tab.help);
    strip.options.push_back(std::move(option));
  }
  // Option 0 is the library and 1 the saved looks; on_select below writes the preference by the
  // same numbering, so the tabs must stay in this order.
  strip.selected = sidebar_saved ? 1 : 0;
  strip.look = ov_ui::deck::keys::SelectorLook::Framed;
  // The tab is not switched here. The click only stores the preference, and the strip shows the
  // new tab when a later render reads sidebarTab back.
  strip.on_select = [this](std::size_t index) {
    dispatch(ov_model::intent::General{ov_model::intent::general::SetPreference{
        Key::sidebarTab, ov_prefs::PrefValue::of_string(index == 1 ? "saved" : "library")}});
  };
  p.tabs->set(std::move(strip));

  ov_ui::deck::keys::IconKey::Props close;
  close.id = "sidebar/close";
  close.label = QStringLiteral("Close sidebar");
  close.glyph = ov_ui::deck::glyph::GlyphKind::Close;
  close.width = 22;
  close.height = 22;
  close.glyph_size = 9;
  close.on_click = [this] {
    dispatch(ov_model::intent::General{
        ov_model::intent::general::SetPreference{Key::showsLibrary, ov_prefs::PrefValue::of_bool(false)}});
  };
  p.close->set(std::move(close));

  theme::PanelKey clean;
  clean.id = "library/clean";
  clean.label = QStringLiteral("Start from scratch");
  clean.dark = dark;
  clean.on_click = [this] { start_from_scratch(); };
  clean.help(QStringLiteral("Clean Slate: every stage neutral, the picture untouched. Build your own look from zero."));
  p.clean->set(std::move(clean));

  ov_ui::text_input::TextInputProps search;
  search.id = "library/search";
  search.label = "Search looks";
  search.placeholder = "Find a look, tag or old name";
  search.text = search_text_;
  search.on_event = std::make_shared<ov_ui::text_input::TextInputCallback>(
      [this](const ov_ui::text_input::TextInputEvent& event) {
        if (event.kind != ov_ui::text_input::TextInputEvent::Kind::Changed) return;
        search_text_ = event.text;
        redraw();
      });
  p.search->set_props(search);

  // Chips and hint take turns: one of them is shown at a time. Hiding the chip row hides the
  // browse key too, and render_overlays() then keeps its last anchor.
  p.chip_row->setVisible(!searching);
  p.hint->setVisible(searching);
  if (searching) set_line(*p.hint, QString::fromStdString(search_hint(browse_filter_)), 11, colors.secondary);
  // Each chip is a selector of its own with a single option, so the wrap layout can break the line
  // between them. Option 0 is selected when the filter matches, otherwise none is; the index
  // passed to on_select tells nothing new and goes unused.
  const auto chip = [this](SelectorKeys& keys, const std::string& filter, const QString& label) {
    SelectorKeys::Props props;
    props.id = "library/filter/" + filter;
    props.label = QStringLiteral("Library filter");
    props.options.push_back({label, std::nullopt, std::nullopt, label + QStringLiteral(" library filter")});
    if (browse_filter_ == filter) props.selected = 0;
    props.on_select = [this, filter](std::size_t) { choose_chip(filter); };
    props.on_feedback = [this](ov_ui::deck::keys::KeyFeedback) { feedback(4); };
    props.reselect = true;
    keys.set(std::move(props));
  };
  chip(*p.chip_featured, "Featured", QStringLiteral("Featured"));
  chip(*p.chip_saved, "Saved", QStringLiteral("My Looks"));
  render_browse_key();

  const auto error = thumbnail_error();
  p.error->setVisible(error.has_value());
  if (error) set_line(*p.error, QString::fromStdString(*error), 10, colors.problem);
}

void LookLibrary::render_browse_key() {
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  theme::PanelKey browse;
  browse.id = "library/browse";
  const QString label = QString::fromStdString(browse_key_label(browse_filter_));
  browse.label = label;
  browse.dark = dark;
  browse.compact = true;
  browse.icon = ov_ui::deck::glyph::GlyphIcon::Props{library_colors(dark).primary, 8, 700,
                                                     ov_ui::deck::glyph::GlyphKind::ChevronDown};
  browse.on_click = [this] { open_browse(); };
  browse.help(QStringLiteral("Browse library: ") + label);
  parts_->browse->set(std::move(browse));
}

void LookLibrary::render_looks(const std::vector<CardSection>& sections, const Grid& grid, std::size_t current,
                               bool modified, const std::vector<std::string>& favourites, bool searching) {
  // Both maps describe the tiles of one render. tile_focus_ is filled again below, by slot key;
  // without the clearing, entries of tiles that are gone would stay and could point at deleted
  // faces.
  tile_bounds_.clear();
  tile_focus_.clear();
  auto& scope = *looks_scope_;
  scope.begin();
  if (!searching) {
    auto& actions = scope.child<ActionRow>("library/actions");
    theme::PanelKey surprise;
    surprise.id = "library/surprise";
    surprise.label = QStringLiteral("Surprise me");
    surprise.dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
    surprise.on_click = [this] { explore(ExploreMode::Surprise); };
    surprise.help(QStringLiteral("A new random look (also in the Finder, Ctrl+K)"));
    theme::PanelKey mutate;
    mutate.id = "library/mutate";
    mutate.label = QStringLiteral("Mutate");
    mutate.dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
    mutate.on_click = [this] { explore(ExploreMode::Mutate); };
    mutate.help(QStringLiteral("A variation of what's on screen (also in the Finder, Ctrl+K)"));
    actions.set(std::move(surprise), std::move(mutate));
  }

  // A user look that is missing from the grid says why.
  if (const auto& skipped = model_host_->model().skipped_looks; !searching && !skipped.empty()) {
    QString text = skipped.size() == 1 ? QStringLiteral("A look file couldn't be read:")
                                       : QString::number(skipped.size()) + QStringLiteral(" look files couldn't be read:");
    for (const auto& file : skipped)
      text += QStringLiteral("\n") + QString::fromStdString(file.file) + QStringLiteral(" \u2014 ") +
              QString::fromStdString(file.why);
    auto& note = scope.child<QLabel>("library/skipped");
    note.setWordWrap(true);
    set_line(note, text, 11, library_colors(ov_ui::deck::is_dark(ov_ui::deck::Theme::current())).problem);
  }

  // Runs on across the sections while n starts again in each: after a first section of 3 cards the
  // next one's first card has n 0 and position 3, the index of its slot in tile_slots_.
  std::size_t position = 0;
  for (const auto& section : sections) {
    // The section title is the key, so a section keeps its block and tiles from render to render;
    // two sections of one title would meet in the same block.
    auto& block = scope.child<SectionBlock>("library/section/" + section.title);
    block.header().set({QString::number(section.cards.size()), QString::fromStdString(section.title), false, false});
    auto& tiles = block.tiles();
    tiles.begin();
    for (std::size_t n = 0; n < section.cards.size(); ++n, ++position) {
      const Card& card = section.cards[n];
      const Look& look = *card.look;
      const TileSlot& slot = tile_slots_[position];
      auto& tile = tiles.child<LookTile>(slot.key, *this);
      TileProps props;
      props.id = look.id;
      props.name = QString::fromStdString(look.name);
      props.summary = QString::fromStdString(look.summary);
      // A card that folds several variants is titled by the family, and each variant then appears
      // under its own name in the list below. A single look keeps its full name.
      props.title = QString::fromStdString(card.variants.size() > 1 ? look.family : look.name);
      if (card.variants.size() > 1)
        for (const auto& variant : card.variants)
          props.variants.push_back(
              {variant.index, variant.look->id, QString::fromStdString(variant.look->variant), variant.index == current});
      props.card_index = card.index;
      props.position = position;
      props.slot_key = slot.key;
      if (const QImage* picture = cache_->image(look.values)) props.thumbnail = *picture;
      // Waiting shows only on a tile with no picture: one that has an image keeps showing it,
      // whatever state the cache reports.
      props.waiting = props.thumbnail.isNull() && cache_->state(look.values) == model_host::ThumbnailCache::State::Waiting;
      props.width = float(grid.tile_width);
      // The whole card is marked when any of its variants is the current look, even if the card's
      // own look is another one.
      props.current = std::any_of(card.variants.begin(), card.variants.end(),
                                  [&](const Entry& e) { return e.index == current; });
      props.edited = props.current && modified;
      props.favourite = std::find(favourites.begin(), favourites.end(), look.id) != favourites.end();
      props.renaming = rename_ && rename_->look_id == look.id && rename_->editor;
      tile.set(std::move(props));
      tile_focus_[slot.key] = tile.face();
      // Cards fill the grid row by row from the left: with 3 columns, n 7 lands in row 2, column
      // 1. grid.columns must be at least 1, or the division has no valid result.
      block.place(tile, int(n / grid.columns), int(n % grid.columns));
    }
    tiles.end();
  }
  if (sections.empty()) {
    auto& empty = scope.child<QLabel>("library/empty");
    empty.setWordWrap(true);
    set_line(empty, QString::fromStdString(empty_text(browse_filter_, search_text_)), 11,
             ov_ui::deck::paint::hsla(0.6, 0.055, 0.545));
  }
  scope.end();
}

void LookLibrary::render_footer(bool dark, bool has_media) {
  const Colors colors = library_colors(dark);
  Parts& p = *parts_;
  p.previews->setText(QStringLiteral("PREVIEWS"));
  p.previews->setFont(ov_ui::deck::DeckFont{7.5f, 650, 115, false}.font());
  QPalette palette = p.previews->palette();
  palette.setColor(QPalette::WindowText, colors.secondary);
  p.previews->setPalette(palette);
  theme::PanelKey use;
  use.id = "library/use-frame";
  use.label = QStringLiteral("Use this frame");
  use.dark = dark;
  use.compact = true;
  // With no media there is no frame to render from, so the key is shown but disabled.
  use.disabled = !has_media;
  use.on_click = [this] { use_this_frame(); };
  use.help(QStringLiteral("Render every look's preview from the frame on screen now"));
  p.use_frame->set(std::move(use));
}

}  // namespace ov_views::shell::library

/*
 * Shows the session looks in a sidebar and turns clicks, drags and menu choices on its rows into
 * intents for the model host. The constructor builds the fixed widgets once; render() then fills
 * them from the host's current model and declares one row per look. Model events, preview updates,
 * theme changes and local changes such as hover or an opened menu ask for that through
 * render_request_. Rows keep just their own gesture state and report to the panel by look id. The
 * selection lives in the model, so a click dispatches an intent and the new highlight arrives with
 * a later render.
 */
#include "ov_views/perform/saved_looks_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/library/chrome_rules.h"
#include "ov_views/perform/cue_previews.h"
#include "ov_views/perform/live_sequence_canvas.h"
#include "ov_views/perform/look_menu.h"
#include "ov_views/perform/rename_dialog.h"
#include "ov_views/perform/set_colors.h"
#include "perform_keys.h"

namespace ov_views::shell::perform::saved_looks {

namespace pi = ov_model::perform_controller::intent;
namespace keys = ov_ui::deck::keys;
using ov_prefs::Key;
using ov_prefs::PrefValue;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::paint::hsla;

// The flags are worked out independently and several can be true at once, for example selected and
// queued. status_text() and Row::set() decide which one wins on display.
RowState row_state(const ov_model::model::Model& model, const ov_model::session::Id& look) {
  RowState row;
  const auto& perform = model.perform;
  row.selected = perform.selected_cue == look;
  const auto on_screen = model.on_screen_cue();
  // While a pad edit is open no row counts as on screen, not even the look the model reports
  // there, so the edited row can stand out as the one being worked on.
  row.on_screen = on_screen && on_screen->id == look && !perform.pad_edit;
  row.queued = perform.pending_launch && perform.pending_launch->cue == look;
  row.editing = perform.pad_edit && perform.pad_edit->cue == look;
  if (const auto& document = model.state.session.perform_document) {
    // The comparison adds 1 for a match and 0 otherwise, so a look placed in three steps adds 3.
    // Without a document both loops are skipped.
    for (const auto& step : document->steps) row.steps += step.cue_id == look;
    for (const auto& event : document->events) row.changes += event.cue_id == look;
  }
  return row;
}

// The first matching state wins: editing, then on screen, then queued. The counts appear when none
// of these holds, so 2 steps and 1 change read "2 steps · 1 change", while zero counts are left
// out.
std::string status_text(const RowState& row, std::uint8_t launch) {
  static constexpr const char* kLaunch[] = {"now", "beat", "bar", "2 bars", "4 bars"};
  if (row.editing) return "Editing";
  if (row.on_screen) return "On screen";
  // The launch value indexes kLaunch, whose last entry is 4. The clamp keeps a larger value inside
  // the array: 7 reads as "4 bars".
  if (row.queued) return std::string("Queued \u00b7 next ") + kLaunch[std::min<std::uint8_t>(launch, 4)];
  std::string parts;
  if (row.steps > 0) parts = std::to_string(row.steps) + " step" + (row.steps == 1 ? "" : "s");
  if (row.changes > 0) {
    if (!parts.empty()) parts += " \u00b7 ";
    parts += std::to_string(row.changes) + " change" + (row.changes == 1 ? "" : "s");
  }
  return parts.empty() ? "Ready to launch" : parts;
}

// The number is the one-based position supplied by the caller. Number 3 with a look named Dawn
// that is on screen gives "Session look 3, Dawn, on screen".
std::string row_label(std::size_t number, const std::string& name, const RowState& row) {
  return "Session look " + std::to_string(number) + ", " + name + (row.on_screen ? ", on screen" : "") +
         (row.queued ? ", queued" : "");
}

// Tries the shared width first, then the stored layout preference, then 236. The shared pointer
// may be null and its optional may be empty, so both are tested before the value is read; a shared
// width of 0 or less counts as not set. A stored value of another type, or one that is infinite or
// NaN, also falls through to 236.
double sidebar_width(const ov_model::model::Model& model, const std::shared_ptr<std::optional<SideWidths>>& shared) {
  if (shared && *shared && (*shared)->library > 0) return (*shared)->library;
  const auto found = model.state.layout.find(Key::libraryWidth);
  if (found != model.state.layout.end())
    if (const double* width = found->second.get_if<double>(); width && std::isfinite(*width)) return *width;
  return 236;
}

namespace {

// The intent is constructed with SetPreference as its active alternative, which is why the
// std::get below finds it and cannot throw.
ov_model::intent::General preference(Key key, PrefValue value) {
  ov_model::intent::General general{
      ov_model::ExtensionIntent(std::in_place_type<ov_model::intent::general::SetPreference>)};
  auto& set = std::get<ov_model::intent::general::SetPreference>(general.intent);
  set.key = key;
  set.value = std::move(value);
  return general;
}

// A layout change made while a modal is up is dropped, not queued for later.
void set_layout(model_host::ModelHost& host, Key key, PrefValue value) {
  if (!host.modal_up()) host.dispatch_system(preference(key, std::move(value)));
}

DeckText::Props text_props(const std::string& text, float size, QColor color) {
  DeckText::Props props;
  props.text = qtext(text);
  props.font = DeckFont{size, 400, 100, false};
  props.color = std::move(color);
  return props;
}

}  // namespace

namespace panel_parts {

// The 60 × 36 thumbnail with its border and pad badge.
class Thumb final : public QWidget {
 public:
  explicit Thumb(QWidget* parent) : QWidget(parent) { setFixedSize(60, 36); }
  // The image is borrowed: the pointer is stored without copying the picture, and later paints
  // read through it. It must stay valid until the next set() replaces it.
  void set(const QImage* image, QColor border, std::optional<std::size_t> number) {
    image_ = image;
    border_ = border;
    number_ = number;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 3, 3);
    // The clip has to be in place before the fill and the picture, otherwise their square corners
    // would show outside the rounded outline.
    painter.setClipPath(clip);
    painter.fillRect(rect(), colors::pad_face());
    // The 2 px inset leaves a frame of pad face around the picture, exactly the strip the border
    // covers when there is one.
    preview::paint_thumbnail(painter, QRectF(rect()).adjusted(2, 2, -2, -2), image_);
    if (number_) {
      painter.setFont(DeckFont{7.5f, 650, 115, false}.font());
      const QString text = QString::number(qulonglong(*number_));
      // The badge is measured with the font set just above, so the font must come first. The extra
      // 6 px leaves 3 px on either side of the centred number.
      const QRectF box(2, 2, painter.fontMetrics().horizontalAdvance(text) + 6, painter.fontMetrics().height());
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0, 0, 0, int(0.72 * 255)));
      painter.drawRoundedRect(box, 2, 2);
      painter.setPen(Qt::white);
      painter.drawText(box, Qt::AlignCenter, text);
    }
    if (border_.alpha() > 0) {
      painter.setPen(QPen(border_, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
  }

 private:
  const QImage* image_ = nullptr;
  QColor border_ = Qt::transparent;
  std::optional<std::size_t> number_;
};

// One look in the list: thumbnail, name, status and two keys. It tells single clicks,
// double-clicks and drags apart by itself and leaves their meaning to the panel, which also holds
// the hover state and passes it back through set().
class Row final : public QWidget {
 public:
  explicit Row(SavedLooksPanel* panel) : QWidget(), panel_(panel) {
    setMouseTracking(true);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(5, 5, 5, 5);
    column_->setSpacing(5);
    line_ = new QHBoxLayout;
    line_->setSpacing(8);
    column_->addLayout(line_);
    auto* line = line_;
    thumb_ = new Thumb(this);
    line->addWidget(thumb_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new DeckText(this);
    status_ = new DeckText(this);
    // Long names give way to the row's keys.
    for (DeckText* text : {name_, status_}) text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name_);
    texts->addWidget(status_);
    line->addLayout(texts, 1);
    keys_ = new QWidget(this);
    auto* keys = new QHBoxLayout(keys_);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(5);
    add_ = new keys::Key(keys_);
    show_ = new keys::Key(keys_);
    keys->addWidget(add_);
    keys->addWidget(show_);
    line->addWidget(keys_);
  }
  // Only the thumbnail is needed: the keys wrap under it when the row is
  // too narrow, so they never stretch the list past its edge.
  QSize minimumSizeHint() const override {
    // The width comes to 70 px, the thumbnail plus the 5 px margin on each side. The height still
    // comes from the layout, so wrapped keys make the row taller.
    return {5 + kThumbWidth + 5, QWidget::minimumSizeHint().height()};
  }
  // Runs for each look on every render, so it must set all that depends on the look or the model
  // and not rely on what an earlier call left behind.
  void set(const std::shared_ptr<model_host::ModelHost>& host, const ov_model::session::Cue& look, std::size_t index,
           const preview::CuePreviews& previews, bool hovered) {
    const auto& model = host->model();
    look_ = look.id;
    row_ = row_state(model, look.id);
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::ListBoxOption;
    node.label = row_label(index + 1, look.name, row_);
    node.apply(*this, "perform/cue-" + look.id.text());
    ov_ui::a11y::set_selected(*this, row_.selected);
    const QColor amber = hsla(0.0947, 1, 0.56), red = hsla(0.0079, 1, 0.58), grey = hsla(0.6, 0.0549, 0.545);
    // Red for on screen outranks amber, so a look that is both on screen and queued keeps a red
    // border.
    const QColor border = row_.on_screen ? red : (row_.queued || row_.editing) ? amber : QColor(Qt::transparent);
    // The first nine rows get a badge: index 8 shows 9, while index 9 and later show none.
    thumb_->set(previews.image(look.id), border, index < 9 ? std::optional(index + 1) : std::nullopt);
    name_->set(text_props(look.name, 11.5f, row_.selected ? colors::selected_teal() : colors::name_ink()));
    status_->set(text_props(status_text(row_, std::uint8_t(model.perform.launch)), 10,
                            (row_.queued || row_.editing) ? amber : row_.on_screen ? red : grey));
    // MIDI learning shows the keys on all rows at once, so a Show Now key can be picked without
    // first hovering or selecting its row.
    const bool keys_shown = row_.selected || hovered || model.state.midi_learning;
    keys_->setVisible(keys_shown);
    keys::Key::Props add;
    add.id = "perform/add-" + look.id.text();
    add.label = "Add";
    add.compact = true;
    add.disabled = !model.can_edit_perform();
    // The callback keeps a weak pointer and its own copy of the id. It therefore neither prolongs
    // the host's life nor refers to a cue in the model's list, which may have changed by the time
    // of the click.
    add.on_click = [weak = std::weak_ptr<model_host::ModelHost>(host), id = look.id] {
      if (auto live = weak.lock()) run_look_action(*live, id, "add");
    };
    add.on_feedback = key_feedback(host);
    add_->set(std::move(add));
    const bool showing = !model.is_recording() && !model.services.export_running && !model.perform.pad_edit;
    show_->set(key_sized(host, "perform/show-" + look.id.text(), "Show Now", pi::ShowSessionLook{look.id}, showing,
                         true));
    // Takes the same intent as the key itself, so a learned control and a click name the same
    // look.
    make_learnable(show_, *host, pi::ShowSessionLook{look.id});
    // Must follow the key setup, because the size hint of the keys decides whether they fit beside
    // the texts.
    arrange();
    update();
  }
  // Whether the keys sit beside the texts or wrapped below them.
  bool keys_wrapped() const { return column_->indexOf(keys_) >= 0; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = colors::selected_teal();
    fill.setAlphaF(0.08f);
    painter.setPen(QPen(row_.selected ? colors::selected_teal() : hsla(0.6, 0.0549, 0.545), 1));
    painter.setBrush(row_.selected ? QBrush(fill) : Qt::NoBrush);
    // Half a pixel of inset puts the 1 px pen on whole pixels, which keeps the straight edges
    // sharp under antialiasing.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
  // A right press opens the menu at once, at a point converted to window coordinates. A left press
  // is just remembered, since it may turn out to be a click or the start of a drag.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton)
      return panel_->open_menu(look_, QPointF(mapTo(window(), event->position().toPoint())));
    if (event->button() == Qt::LeftButton) press_at_ = event->position();
  }
  // Qt sends press, release, double-click, release. The first release has already been reported as
  // a single click, so the flag set here makes the second release be ignored.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    second_click_ = true;
    panel_->row_clicked(look_, 2);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Mouse tracking also delivers moves with no button held; those end here.
    if (!press_at_ || !(event->buttons() & Qt::LeftButton)) return;
    // The distance is the sum of both axes: 3 px across and 2 px down makes 5 and starts a drag,
    // while 2 and 2 still counts as a click.
    if ((event->position() - *press_at_).manhattanLength() < 5) return;
    // Cleared before the drag begins, so the same press can neither start a second drag nor end as
    // a click.
    press_at_.reset();
    drag_session_look(this, look_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Has to be worked out before press_at_ is cleared below. Letting go outside the row cancels
    // the click.
    const bool clicked = press_at_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    press_at_.reset();
    // The release of a double-click's second click never toggles.
    if (std::exchange(second_click_, false)) return;
    if (clicked) panel_->row_clicked(look_, 1);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    arrange();
  }
  void enterEvent(QEnterEvent*) override { panel_->hover(look_, true); }
  void leaveEvent(QEvent*) override { panel_->hover(look_, false); }

 private:
  // Moves the keys between the two layouts to suit the current width. It runs after each set() and
  // each resize, since either the keys or the row may have changed size.
  void arrange() {
    // Beside the texts while a name keeps some room, else on a line of their own.
    const int beside = 5 + kThumbWidth + 8 + kNameRoom + 8 + keys_->sizeHint().width() + 5;
    const bool wrap = width() < beside;
    // The present state is read from the layout itself, so no separate flag can disagree with it.
    // Returning early avoids invalidating the layout on each resize when nothing has to move.
    if (wrap == keys_wrapped()) return;
    if (wrap) {
      // This takes the keys out of the layout only; they remain children of the row and are placed
      // again on the next line.
      line_->removeWidget(keys_);
      column_->addWidget(keys_, 0, Qt::AlignRight);
    } else {
      column_->removeWidget(keys_);
      line_->addWidget(keys_);
    }
  }
  static constexpr int kThumbWidth = 60;
  static constexpr int kNameRoom = 48;

  // Not owned. The row calls back into the panel for clicks, hover and the menu.
  SavedLooksPanel* panel_;
  QVBoxLayout* column_;
  QHBoxLayout* line_;
  QWidget* keys_;
  ov_model::session::Id look_;
  RowState row_;
  Thumb* thumb_;
  DeckText* name_;
  DeckText* status_;
  keys::Key* add_;
  keys::Key* show_;
  // Holds a value from a left press until its release or until a drag starts; empty means there is
  // no click in progress.
  std::optional<QPointF> press_at_;
  // True from a double-click until the release that follows it.
  bool second_click_ = false;
};

}  // namespace panel_parts

// The raw pointers refer to widgets and layouts owned by their Qt parents. The two scopes are
// owned here and manage the children that come and go: the rows and the menu.
struct SavedLooksPanel::Parts {
  QWidget* root = nullptr;
  keys::SelectorKeys* tabs = nullptr;
  keys::IconKey* close = nullptr;
  keys::Key* add_current = nullptr;
  keys::Key* add_original = nullptr;
  // Kept so that render() can switch the two add keys between a row and a column.
  QBoxLayout* adds = nullptr;
  QWidget* well = nullptr;
  QWidget* list = nullptr;
  std::unique_ptr<ov_ui::ElementScope> rows;
  DeckText* empty_title = nullptr;
  // Wrapped: on one line it would need twice the sidebar's width even at
  // half size, and widened the list past its side.
  QLabel* empty_text = nullptr;
  QLabel* footer = nullptr;
  library::ResizeGroove* groove = nullptr;
  std::unique_ptr<ov_ui::ElementScope> overlays;
};

// Every part must exist before the render() at the end, which uses the pointers without testing
// them.
SavedLooksPanel::SavedLooksPanel(std::shared_ptr<model_host::ModelHost> host,
                                 std::shared_ptr<std::optional<SideWidths>> shared_width, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      shared_width_(std::move(shared_width)),
      previews_(preview::CuePreviews::create(*host_)),
      parts_(std::make_unique<Parts>()),
      render_request_([this] { render(); }) {
  auto& p = *parts_;
  ov_ui::deck::deck_font(*this, DeckFont{11, 400, 100, false});
  auto* wrapper = new QHBoxLayout(this);
  wrapper->setContentsMargins(0, 0, 0, 0);
  wrapper->setSpacing(0);
  p.root = new QWidget(this);
  p.root->setObjectName("perform/saved-looks");
  wrapper->addWidget(p.root);
  p.groove = new library::ResizeGroove(this);
  wrapper->addWidget(p.groove);
  // Without a shared width there is nothing for the groove to resize, so it stays hidden, and
  // render() gives it no props either.
  p.groove->setVisible(shared_width_ != nullptr);

  auto* column = new QVBoxLayout(p.root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* header = new QVBoxLayout;
  header->setContentsMargins(14, 12, 14, 10);
  header->setSpacing(10);
  auto* tabs = new QHBoxLayout;
  p.tabs = new keys::SelectorKeys(p.root);
  p.close = new keys::IconKey(p.root);
  tabs->addWidget(p.tabs);
  tabs->addStretch(1);
  tabs->addWidget(p.close);
  header->addLayout(tabs);
  auto* adds = new QBoxLayout(QBoxLayout::LeftToRight);
  adds->setSpacing(5);
  p.add_current = new keys::Key(p.root);
  p.add_original = new keys::Key(p.root);
  adds->addWidget(p.add_current);
  adds->addWidget(p.add_original);
  adds->addStretch(1);
  header->addLayout(adds);
  p.adds = adds;
  column->addLayout(header);

  auto* scroll = new QScrollArea(p.root);
  scroll->setObjectName("perform/saved-look-list");
  // The list follows the width of the viewport. With the horizontal bar switched off, anything
  // wider would be cut off, which is why the rows keep their minimum width small.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* glass = new ov_ui::deck::surfaces::SmokedGlass(ov_ui::deck::surfaces::SmokedGlass::Props{5, false});
  scroll->setWidget(glass);
  auto* list = new QVBoxLayout(glass);
  list->setContentsMargins(8, 8, 8, 8);
  list->setSpacing(4);
  p.empty_title = new DeckText(glass);
  p.empty_text = new QLabel(glass);
  p.empty_text->setWordWrap(true);
  p.empty_text->setFont(DeckFont{11, 400, 100, false}.font());
  list->addWidget(p.empty_title);
  list->addWidget(p.empty_text);
  // The rows get a layout of their own, which holds them between the empty-state texts and the
  // closing stretch as they come and go.
  auto* rows = new QVBoxLayout;
  rows->setSpacing(4);
  list->addLayout(rows);
  list->addStretch(1);
  p.list = glass;
  p.rows = std::make_unique<ov_ui::ElementScope>(glass, rows);
  auto* well = new QHBoxLayout;
  well->setContentsMargins(12, 0, 12, 0);
  well->addWidget(scroll);
  column->addLayout(well, 1);
  p.well = scroll;

  p.footer = new QLabel(p.root);
  p.footer->setWordWrap(true);
  p.footer->setFont(DeckFont{10, 400, 100, false}.font());
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(14, 10, 14, 10);
  footer->addWidget(p.footer);
  column->addLayout(footer);
  p.overlays = std::make_unique<ov_ui::ElementScope>(this);

  // These three callbacks request a render instead of calling render() directly, so the source of
  // the event is not re-entered from here.
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render_request_.request(); });
  previews_changed_ = previews_->observe([this] { render_request_.request(); });
  finish_ = ov_ui::deck::Theme::observe([this] { render_request_.request(); });
  render();
}

// Defined here because Parts is complete in this place, which the unique_ptr needs in order to
// delete it.
SavedLooksPanel::~SavedLooksPanel() = default;

// Reads everything afresh from the model, so it can run at any time and needs no record of what
// changed.
void SavedLooksPanel::render() {
  auto& p = *parts_;
  const auto& model = host_->model();
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  const double width = sidebar_width(model, shared_width_);
  p.root->setFixedWidth(int(std::lround(width)));
  // A session without a cue list is treated as an empty one, which also keeps the row loop below
  // from reading through a null pointer.
  const std::size_t count = model.state.session.cues ? model.state.session.cues->size() : 0;
  const std::weak_ptr<model_host::ModelHost> weak = host_;

  const auto tab = model.state.layout.find(Key::sidebarTab);
  const std::string* tab_text = tab == model.state.layout.end() ? nullptr : tab->second.get_if<std::string>();
  // The tabs are laid out for the sidebar width less the header's 14 px margins: 236 px leaves
  // 208.
  keys::SelectorKeys::Props tabs;
  tabs.id = "perform/sidebar-tabs";
  tabs.label = "Looks collections";
  // Just the exact text "saved" picks the second tab; a missing preference or one of another type
  // selects the first.
  tabs.selected = tab_text && *tab_text == "saved" ? 1 : 0;
  // The library's own rule, so the tabs read the same whichever shows.
  for (const auto& tab : library::sidebar_tabs(width - 28, model.looks.size(), count)) {
    keys::SelectorOption option;
    option.label = QString::fromStdString(tab.label);
    if (tab.value) option.detail = QString::fromStdString(*tab.value);
    if (tab.accessible_label) option.accessible_label = QString::fromStdString(*tab.accessible_label);
    option.help = QString::fromStdString(tab.help);
    tabs.options.push_back(std::move(option));
  }
  tabs.look = keys::SelectorLook::Framed;
  tabs.on_select = [weak](std::size_t option) {
    if (auto live = weak.lock()) set_layout(*live, Key::sidebarTab, PrefValue::of_string(option == 1 ? "saved" : "library"));
  };
  tabs.on_feedback = key_feedback(host_);
  p.tabs->set(std::move(tabs));
  keys::IconKey::Props close;
  close.id = "perform/sidebar-close";
  close.label = "Close sidebar";
  close.help = QString::fromUtf8("Close the sidebar (Shift+Ctrl+L)");
  close.glyph = ov_ui::deck::glyph::GlyphKind::Close;
  close.on_click = [weak] {
    if (auto live = weak.lock()) set_layout(*live, Key::showsLibrary, PrefValue::of_bool(false));
  };
  p.close->set(std::move(close));

  // Both add keys stop at 64 looks: with 63 one more can be added, with 64 they are disabled.
  const bool can_add = model.can_edit_perform() && count < 64;
  keys::Key::Props current;
  current.id = "perform/add-current";
  current.label = "Add current look";
  current.compact = true;
  current.disabled = !can_add;
  current.on_click = [weak] {
    auto live = weak.lock();
    if (live && !live->modal_up())
      live->dispatch_system(ov_model::intent::General{ov_model::intent::general::AddCurrentLookAsCue{}});
  };
  current.on_feedback = key_feedback(host_);
  p.add_current->set(std::move(current));
  keys::Key::Props original;
  original.id = "perform/add-original";
  original.label = "Add library look";
  original.help = "Add the selected Library look as it was shipped, without your changes";
  original.compact = true;
  original.disabled = !can_add;
  original.on_click = [weak] {
    auto live = weak.lock();
    if (!live) return;
    const auto& m = live->model();
    // The index is checked at the time of the click, not of the render, because the library or its
    // selection may have changed in between. An index past the end does nothing.
    if (m.look_index < m.looks.size()) dispatch(*live, pi::AddLibraryLook{m.looks[m.look_index].name});
  };
  original.on_feedback = key_feedback(host_);
  p.add_original->set(std::move(original));
  // The two keys need about 280 px side by side; a narrower sidebar
  // stacks them.
  p.adds->setDirection(width < 280 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);

  // The two texts show just for an empty list, so their content is set in that case alone.
  p.empty_title->setVisible(count == 0);
  p.empty_text->setVisible(count == 0);
  if (count == 0) {
    auto title = text_props("Build your session looks", 13, colors::name_ink());
    // The narrowest sidebar is a pixel short of it.
    title.min_scale = 0.85f;
    p.empty_title->set(std::move(title));
    p.empty_text->setText(QStringLiteral("Choose a Library look, tune it, then Add current look. Session looks keep "
                                         "every effect setting and This Look modulator."));
    QPalette ink = p.empty_text->palette();
    ink.setColor(QPalette::WindowText, colors::name_ink());
    p.empty_text->setPalette(ink);
  }
  p.rows->begin();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& look = (*model.state.session.cues)[i];
    // The row is keyed by the look's id and not by its position, while the position is passed
    // separately for the number it shows.
    p.rows->child<panel_parts::Row>("perform/cue-" + look.id.text(), this)
        .set(host_, look, i, *previews_, hovered_ == look.id);
  }
  p.rows->end();
  // At its 10 px on as many lines as the sidebar needs: shrunk to one line
  // it was half that size.
  p.footer->setText(
      QStringLiteral("Click a look to inspect it \u00b7 double-click to rename \u00b7 drag it onto the sequence"));
  QPalette footer_ink = p.footer->palette();
  footer_ink.setColor(QPalette::WindowText, dark ? hsla(0.1333, 0.1020, 0.8775) : hsla(0.0833, 0.04, 0.125));
  p.footer->setPalette(footer_ink);

  if (shared_width_) {
    library::ResizeGroove::Props groove;
    // Hands out a reference to the panel's own drag state, so finish_interactions() can end a drag
    // that the groove is tracking.
    groove.drag = [this]() -> std::optional<library::GrooveDrag>& { return groove_drag_; };
    groove.width = width;
    groove.dark = dark;
    groove.model_host = host_;
    p.groove->set(std::move(groove));
  }

  p.overlays->begin();
  // The menu is declared just while menu_ holds a look, so a render after menu_ is cleared leaves
  // it out.
  if (menu_) {
    ov_ui::menu::ContextMenu::Props menu;
    menu.items = look_menu_rows(model);
    menu.id = "perform/cue-menu";
    menu.label = "Session look actions";
    menu.position = menu_->second;
    menu.on_event = [this](const ov_ui::menu::ContextMenuEvent& event) {
      if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected && menu_) return action(menu_->first, event.id);
      menu_.reset();
      render_request_.request();
    };
    p.overlays->child<ov_ui::menu::ContextMenu>("perform/cue-menu").set(std::move(menu));
  }
  p.overlays->end();
}

void SavedLooksPanel::finish_interactions() { groove_drag_.reset(); }

void SavedLooksPanel::action(const ov_model::session::Id& look, const std::string& name) {
  menu_.reset();
  if (run_look_action(*host_, look, name).kind == Outcome::Kind::Rename) {
    rename_.reset();
    rename_ = rename::RenameLookDialog::present(host_, look, window());
  }
  render_request_.request();
}

// Replaces any menu already open, so there is one at most. The position is passed on to the menu
// unchanged at the next render.
void SavedLooksPanel::open_menu(const ov_model::session::Id& look, QPointF at) {
  menu_ = std::pair(look, at);
  render_request_.request();
}

// A leave clears the hover only if it still belongs to that look. If another row has taken it over
// in the meantime, a late leave from the old row changes nothing.
void SavedLooksPanel::hover(const ov_model::session::Id& look, bool inside) {
  if (inside) {
    hovered_ = look;
  } else if (hovered_ == look) {
    hovered_.reset();
  }
  render_request_.request();
}

// A single click toggles: clicking the selected look sends an empty selection, and clicking
// another one selects it. A double-click opens the rename instead, and does nothing while the set
// cannot be edited.
void SavedLooksPanel::row_clicked(const ov_model::session::Id& look, int click_count) {
  if (click_count == 2) {
    if (host_->model().can_edit_perform()) action(look, "rename");
    return;
  }
  const bool selected = host_->model().perform.selected_cue == look;
  dispatch(*host_, pi::SelectCue{selected ? std::nullopt : std::optional(look)});
}

// The new panel belongs to the parent from the context. The side widths may be null, in which case
// the panel shows no groove and takes its width from the layout preference.
DeckPartFactory deck_part() {
  return [](const DeckPartContext& context) -> QWidget* {
    return new SavedLooksPanel(context.model_host, context.side_widths, context.parent);
  };
}

}  // namespace ov_views::shell::perform::saved_looks

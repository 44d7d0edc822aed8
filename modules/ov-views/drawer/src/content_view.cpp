/*
 * Builds the drawer's widgets and refreshes them from the model on each render. The content view
 * fills its header, then shows either the routes grouped by bank or, when none is visible, a row
 * of recipe cards. Key handlers hold the shared drawer state weakly and lock it when pressed,
 * change it or open an overlay, and then ask for a redraw. The deck's face holds the drawer itself
 * weakly in the same way. Child widgets are requested by id between a scope's begin and end, so
 * ids must stay unique and stable between renders.
 */
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ov_views/shell/modulation/box.h"
#include "drawer_views.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/key_shell.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "ov_views/shell/modulation/modulation_drawer.h"
#include "ov_views/shell/modulation/picture_view.h"
#include "ov_views/shell/modulation/route_detail.h"
#include "ov_views/shell/modulation/route_row.h"
#include "ov_views/shell/modulation/small_knob.h"
#include "ov_views/shell/modulation/sound_status.h"
#include "ov_views/shell/modulation/style.h"
#include "song_timeline_view.h"

namespace ov_views::shell::modulation {

namespace {

using ov_ui::deck::DeckText;

// The length is passed along because a string_view need not end in a null character.
QString qt(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A recipe of the empty drawer: its title, what it does and its moving
// preview, pressed as a key while the look has a slot free.
class RecipeCard final : public QWidget {
 public:
  explicit RecipeCard(QWidget* parent = nullptr)
      : QWidget(parent),
        glass_(new ov_ui::deck::surfaces::SmokedGlass({3, false}, this)),
        title_(new DeckText),
        description_(new DeckText),
        preview_(new QWidget),
        preview_glass_(new ov_ui::deck::surfaces::SmokedGlass({3, false}, preview_)),
        canvas_(new PictureView(preview_)) {
    // The glass is a background that belongs to no layout, so it is pushed below the text and the
    // preview.
    glass_->lower();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(5);
    column->addWidget(title_);
    column->addWidget(description_);
    column->addWidget(preview_);
    preview_->setFixedHeight(30);
    setFixedWidth(220);
    new ov_ui::deck::FocusRing(*this, 3);
    keys_ = ov_ui::deck::keys::discrete_key_input(*this, false);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { choose(); });
  }
  // Refreshes the card for one recipe and may be called on every redraw. The index is used
  // unchecked and must be below kRecipes.size(). The time t picks the moment of the preview that
  // is drawn, so the picture moves only as long as renders keep coming with a growing t.
  void set(const std::shared_ptr<DrawerState>& drawer, std::size_t index, bool enabled, double t) {
    drawer_ = drawer;
    index_ = index;
    enabled_ = enabled;
    const Recipe& recipe = kRecipes[index];
    const std::string id = "modulation/recipe/" + std::to_string(index);
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    node.label = std::string(recipe.title);
    node.description = std::string(recipe.description);
    node.disabled = !enabled;
    node.apply(*this, id);
    ov_ui::a11y::A11yNode preview;
    preview.role = ov_ui::a11y::Role::Group;
    preview.apply(*preview_, id + "/preview");
    setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    title_->set(style::printed(qt(recipe.title).toUpper(), 9, 0.8f, ov_ui::deck::display_cyan()));
    description_->set(style::body(qt(recipe.description), 10, style::muted_ink(ov_ui::deck::Finish::Black)));
    canvas_->set([index, t](graphics::Bounds b) { return graphics::recipe_preview(b, index, t); });
    // The effect is made once and then reused, since setGraphicsEffect gives it to the widget and
    // would delete an earlier one. Later renders change only its opacity.
    if (!opacity_) {
      opacity_ = new QGraphicsOpacityEffect(this);
      setGraphicsEffect(opacity_);
    }
    opacity_->setOpacity(enabled ? 1.0 : 0.45);
  }

 protected:
  // Other buttons are accepted too, though they do nothing, so that the press does not travel on
  // to the parent widget.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) choose();
    event->accept();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Both glass panes and the canvas are outside the layouts and must be placed by hand. The
    // canvas leaves 3 pixels free above and below: a preview 30 high gives a picture 24 high.
    glass_->setGeometry(rect());
    preview_glass_->setGeometry(preview_->rect());
    canvas_->setGeometry(preview_->rect().adjusted(0, 3, 0, -3));
  }

 private:
  // Mouse clicks and the click subscription both end here, so this is the one place that has to
  // stop a disabled card. The flag dates from the last render, but choose_recipe looks for a
  // vacant slot again, and a redraw follows only if the recipe was applied.
  void choose() {
    if (!enabled_) return;
    const auto drawer = drawer_.lock();
    if (drawer && choose_recipe(*drawer, index_)) drawer->request_redraw();
  }

  // The order of these members matters: they are initialized as declared, and preview_ must exist
  // before the glass and the canvas that take it as parent. The canvas comes last, which stacks it
  // above the glass.
  ov_ui::deck::surfaces::SmokedGlass* glass_;
  DeckText* title_;
  DeckText* description_;
  QWidget* preview_;
  ov_ui::deck::surfaces::SmokedGlass* preview_glass_;
  PictureView* canvas_;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  // Held weakly so that a card does not keep the drawer's state alive; a press after the state is
  // gone does nothing.
  std::weak_ptr<DrawerState> drawer_;
  std::size_t index_ = 0;
  bool enabled_ = false;
  ov_ui::Subscription keys_;
  ov_ui::Subscription click_;
};

// A scope's heading: its name in capitals and a rule to the end of the row.
class SectionHeading final : public QWidget {
 public:
  explicit SectionHeading(QWidget* parent = nullptr) : QWidget(parent), label_(new DeckText), rule_(new QWidget) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 6, 2, 2);
    row->setSpacing(8);
    row->addWidget(label_);
    // Stretch 1 gives the rule the width the label leaves over, and the fixed height below keeps
    // it a single line.
    row->addWidget(rule_, 1, Qt::AlignVCenter);
    rule_->setFixedHeight(1);
    rule_->setAutoFillBackground(true);
  }
  // The finish is read anew on each call, so the text and the rule take on a changed theme at the
  // next render.
  void set(const QString& text) {
    const auto finish = ov_ui::deck::Theme::current();
    label_->set(style::printed(text.toUpper(), 8, 0.8f, style::muted_ink(finish)));
    QPalette palette = rule_->palette();
    palette.setColor(QPalette::Window, ov_ui::deck::printed_line(finish, 0.5));
    rule_->setPalette(palette);
  }

 private:
  DeckText* label_;
  QWidget* rule_;
};

}  // namespace

DrawerContent::DrawerContent(QWidget* parent)
    : QWidget(parent),
      sound_(new style::DrawerKey),
      add_(new style::DrawerKey),
      menu_(new style::DrawerKey),
      scroll_(new QScrollArea),
      rows_(new Box(QBoxLayout::TopToBottom, 8, {12, 4, 12, 12})) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Modulation";
  node.apply(*this, "modulation/content");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* header = new QWidget;
  header->setObjectName("modulation/header");
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 8, 12, 4);
  row->setSpacing(8);
  row->addWidget(sound_);
  row->addStretch(1);
  row->addWidget(add_);
  row->addWidget(menu_);
  column->addWidget(header);
  rows_->setObjectName("modulation/rows");
  rows_->layout().addStretch(1);
  scroll_->setWidget(rows_);
  // The rows follow the width of the viewport, which is what allows the horizontal scroll bar to
  // be switched off below.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rows are the stops; the area itself would be a silent one.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setAutoFillBackground(false);
  // This has to come after setWidget, because QScrollArea turns the background fill on for the
  // widget it is given.
  rows_->setAutoFillBackground(false);
  column->addWidget(scroll_, 1);
}

DrawerContent::~DrawerContent() = default;

// Redraws the whole content. The song timeline comes before the routes and is requested only while
// the audio source is a file; after it comes either the empty state or the sections, never both.
void DrawerContent::render(ModulationDrawer& drawer) {
  render_header(drawer);
  rows_->scope().begin();
  if (drawer.state()->port().model().state.session.audio_source == "file")
    rows_->scope().child<SongTimelineView>("modulation/song-timeline").render(drawer);
  // Each row reads the model; read them once per redraw.
  const auto rows = drawer.state()->visible_rows();
  if (rows.empty()) {
    render_empty(drawer);
  } else {
    render_sections(drawer, rows);
  }
  rows_->scope().end();
}

// Fills the three header keys from the current model. Their handlers work out the overlay's
// position when pressed, not here, so it matches the layout at that time: the anchor is the key's
// lower left corner in window coordinates.
void DrawerContent::render_header(ModulationDrawer& drawer) {
  const auto& state = drawer.state();
  const auto& model = state->port().model();
  const std::weak_ptr<DrawerState> weak = state;
  const std::string status = rack::audio_status(model);

  style::DrawerKey::Props sound;
  sound.id = "modulation/sound-chip";
  sound.legend = QString::fromStdString(sound_chip_label(model));
  sound.symbol = style::DrawerSymbol::levels();
  sound.on = rack::audio_flowing(model);
  sound.accessibility = style::DrawerKey::Accessibility{"Session sound", ov_ui::a11y::Role::Button,
                                                        QString::fromStdString(status)};
  // The status and the hint are joined by a single space, so the status text has to read as a
  // finished sentence.
  sound.tooltip = QString::fromStdString(status + " Choose the movie's soundtrack, a file or a live input.");
  sound.on_press = press(weak, [this](DrawerState& s) {
    const QPointF at = sound_->mapTo(window(), QPointF(0, sound_->height()));
    s.open_overlay({OverlayKind::SessionSound, float(at.x()), float(at.y()), std::nullopt, std::nullopt});
    s.request_redraw();
  });
  sound_->set(std::move(sound));

  const bool vacant = vacant_look_slot(model).has_value();
  style::DrawerKey::Props add;
  add.id = "modulation/add-route";
  add.legend = "Add modulator";
  add.symbol = style::DrawerSymbol::plus();
  add.compact = true;
  add.disabled = !vacant;
  add.on_press = press(weak, [this](DrawerState& s) {
    // The disabled flag reflects the last render. The slots may have filled up since then, so the
    // press checks the model again before it opens the picker.
    if (!vacant_look_slot(s.port().model())) return;
    const QPointF at = add_->mapTo(window(), QPointF(0, add_->height()));
    s.open_overlay({OverlayKind::DestinationPicker, float(at.x()), float(at.y()), std::nullopt, std::nullopt});
    s.request_redraw();
  });
  add_->set(std::move(add));

  style::DrawerKey::Props more;
  more.id = "modulation/routes-menu";
  more.symbol = style::DrawerSymbol::glyph(13);
  more.compact = true;
  more.accessibility = style::DrawerKey::Accessibility{"More modulation actions", ov_ui::a11y::Role::Button, {}};
  more.on_press = press(weak, [this](DrawerState& s) {
    const auto selected = s.selected_row();
    // The menu takes the bank of the selected route. With no route at all this is false, which
    // stands for This Look.
    s.menu_scope = selected && selected->global;
    const QPointF at = menu_->mapTo(window(), QPointF(0, menu_->height()));
    s.open_overlay({OverlayKind::RoutesMenu, float(at.x()), float(at.y()), std::nullopt, std::nullopt});
    s.request_redraw();
  });
  menu_->set(std::move(more));
}

// Lays out one section per bank, This Look before Every Look, from rows the caller has already
// read. Both banks number their slots from 0, so a route is told apart by slot and bank together,
// in the ids as well as in the comparison with the selection.
void DrawerContent::render_sections(ModulationDrawer& drawer, const std::vector<RouteSummary>& rows) {
  const auto& state = drawer.state();
  const auto selected = state->selected_row(rows);
  for (const bool global : {false, true}) {
    const std::string bank = std::string("modulation/bank/") + (global ? "global" : "look");
    bool any = false;
    // A bank without routes is skipped entirely, so its heading never stands alone.
    for (const auto& row : rows) any = any || row.global == global;
    if (!any) continue;
    auto& section = rows_->scope().child<Box>(bank, QBoxLayout::TopToBottom, 6);
    section.scope().begin();
    section.scope().child<SectionHeading>(bank + "/heading").set(global ? "Every Look" : "This Look");
    for (const auto& route : rows) {
      if (route.global != global) continue;
      const bool is_selected = selected && selected->slot == route.slot && selected->global == route.global;
      auto& row = section.scope().child<RouteRow>(row_id(route.slot, route.global));
      // The amount control is then looked up by object name, and the MIDI hookup is left out if
      // there is none. Parameter keys count from 1: slot 0 is driven through "mod1Depth".
      row.set(state, route, is_selected, drawer.edit_group());
      // A This Look route's amount is its slot's depth, which a MIDI controller can drive.
      if (!route.global)
        if (auto* amount = row.findChild<QWidget*>(
                QString::fromStdString(row_prefix(route.slot, route.global) + "/amount/learn")))
          (void)midi_ui::learnable::midi_learnable(
              amount, drawer.host(),
              ov_midi::binding::target::Parameter{"mod" + std::to_string(route.slot + 1) + "Depth"});
      // Only the selected route is unfolded. Its detail is requested straight after its row,
      // inside the same section.
      if (is_selected) {
        auto& detail = section.scope().child<RouteDetail>(row_prefix(route.slot, route.global) + "/detail");
        detail.set(state, route.slot, route.global, drawer.edit_group());
        // findChildren searches all levels, so knobs nested in inner boxes are found as well. A
        // knob without a learn key is still passed on, with an empty target.
        for (QWidget* child : detail.findChildren<QWidget*>()) {
          auto* knob = dynamic_cast<SmallKnobView*>(child);
          if (knob == nullptr) continue;
          std::optional<ov_midi::binding::Target> target;
          if (knob->learn_key()) target = ov_midi::binding::target::Parameter{*knob->learn_key()};
          (void)midi_ui::learnable::midi_learnable(knob->learn_holder(), drawer.host(), std::move(target));
        }
      }
    }
    section.scope().end();
  }
}

void DrawerContent::render_empty(ModulationDrawer& drawer) {
  const auto& state = drawer.state();
  auto& empty = rows_->scope().child<Box>("modulation/empty", QBoxLayout::TopToBottom, 10, QMargins{2, 12, 2, 0});
  empty.scope().begin();
  empty.scope()
      .child<DeckText>("modulation/empty/title")
      .set(style::body("Nothing moves yet.", 12, style::muted_ink(ov_ui::deck::Theme::current())));
  auto& cards = empty.scope().child<Box>("modulation/recipes", QBoxLayout::LeftToRight, 10);
  cards.scope().begin();
  // With no visible route every look slot is vacant, so the cards are enabled unless the schema
  // has no modulators at all.
  const bool vacant = vacant_look_slot(state->port().model()).has_value();
  // One time is read for all the cards, which keeps their previews in step with each other.
  const double t = state->seconds_since_epoch(DrawerState::Clock::now());
  for (std::size_t i = 0; i < kRecipes.size(); ++i)
    cards.scope().child<RecipeCard>("modulation/recipe/" + std::to_string(i)).set(state, i, vacant, t);
  cards.scope().end();
  empty.scope().end();
}

DrawerBar::DrawerBar(QWidget* parent) : QWidget(parent), title_(new DeckText), guide_(new style::DrawerKey) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Modulation";
  node.apply(*this, "drawer/bar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 8, 4);
  row->setSpacing(8);
  row->addWidget(title_);
  row->addStretch(1);
  row->addWidget(guide_);
}

// Sets the title and the guide key again on each render, so both follow the theme and the current
// state.
void DrawerBar::render(ModulationDrawer& drawer) {
  title_->set(style::printed("MODULATION", 9, 1.2f, style::ink(ov_ui::deck::Theme::current())));
  const auto state = drawer.state();
  const std::weak_ptr<DrawerState> weak = state;
  style::DrawerKey::Props guide;
  guide.id = "drawer/guide";
  guide.symbol = style::DrawerSymbol::help();
  guide.compact = true;
  guide.tooltip = "Modulation guide";
  guide.accessibility = style::DrawerKey::Accessibility{"Modulation guide", ov_ui::a11y::Role::Button, {}};
  // This key is a toggle: a press while the guide is open closes it, and any other open overlay is
  // replaced by the guide. The handler is written out rather than made with press(), so it plays
  // no feedback sound of its own.
  guide.on_press = [weak, this] {
    const auto s = weak.lock();
    if (!s) return;
    if (s->overlay() && s->overlay()->kind == OverlayKind::Guide) {
      s->close_overlay();
    } else {
      const QPointF at = guide_->mapTo(window(), QPointF(0, guide_->height()));
      s->open_overlay({OverlayKind::Guide, float(at.x()), float(at.y()), std::nullopt, std::nullopt});
    }
    s->request_redraw();
  };
  guide_->set(std::move(guide));
}

// The layout is created in the initializer for scope_ and installs itself on this widget. That is
// why layout() is valid in the body and the cast to QHBoxLayout holds.
DrawerFace::DrawerFace(std::weak_ptr<ModulationDrawer> drawer, QWidget* parent)
    : QWidget(parent), drawer_(std::move(drawer)), scope_(this, new QHBoxLayout(this)) {
  setObjectName("drawer");
  setFixedHeight(32);
  layout()->setContentsMargins(18, 0, 18, 0);
  static_cast<QHBoxLayout*>(layout())->addStretch(1);
}

// Refreshes the Modulation key, and does nothing once the drawer is gone. The lamp shows whether
// the panel is open according to the model, so it is also right when the panel was opened or
// closed elsewhere.
void DrawerFace::render() {
  const auto drawer = drawer_.lock();
  if (!drawer) return;
  const auto& model = drawer->host().model();
  scope_.begin();
  auto& key = scope_.child<ov_ui::deck::keys::Key>("drawer/modulation");
  ov_ui::deck::keys::Key::Props props;
  props.id = "drawer/modulation";
  props.label = "Modulation";
  props.help = "Open the Modulation panel, where each row moves a control on its own.";
  props.has_lamp = true;
  props.lit = model.is_panel_showing("modulation");
  // The handlers are stored in the key and may outlive this call, so they capture the weak pointer
  // instead of the locked one. Each press locks it again.
  const std::weak_ptr<ModulationDrawer> weak = drawer_;
  props.on_click = [weak] {
    if (const auto d = weak.lock())
      d->state()->port().dispatch(
          ov_model::intent::Perform{ov_model::perform_controller::intent::ShowPerformPanel{"modulation"}});
  };
  props.on_feedback = [weak](ov_ui::deck::keys::KeyFeedback kind) {
    if (const auto d = weak.lock()) d->state()->port().play_feedback(key_feedback_sound(std::uint8_t(kind)));
  };
  key.set(std::move(props));
  scope_.end();
}

// Passes the deck's request on to the drawer, and has nothing left to settle once the drawer has
// been destroyed.
void DrawerFace::finish_interactions() {
  if (const auto drawer = drawer_.lock()) drawer->finish_interactions();
}

}  // namespace ov_views::shell::modulation

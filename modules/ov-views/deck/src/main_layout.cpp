/*
 * Builds the deck's widget tree once and then, on each render, switches visibility, widths and
 * content from the props without rebuilding it. The constructor nests plain containers with box
 * layouts and puts the views handed over in DeckChildren into them. Pointer and drop input goes
 * out through callbacks to the deck, and its results come back with the next render(). The order
 * inside render() matters: focus is examined before columns are hidden, and the idle keys are
 * raised after the picture has stacked its own layers.
 */
#include "main_layout.h"

#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include "deck_children.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/files/modal_layer.h"
#include "idle_screen.h"
#include "picture_area.h"

namespace ov_views::shell {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
using ov_ui::deck::Theme;
using ov_ui::deck::paint::hsla;

constexpr int kColumnGap = 8;  // between the sidebar, the bezel and the right column

void no_margins(QBoxLayout* layout) {
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

// The text lets the mouse through, so it never takes a click meant for the strip below it.
DeckText* strip_text(QWidget* parent) {
  auto* text = new DeckText(parent);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  return text;
}

// "deck/status": the last failure of a deck task.
class StatusBar : public QWidget {
 public:
  explicit StatusBar(QWidget* parent) : QWidget(parent) {
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Group;
    node.label = "Status";
    node.apply(*this, "deck/status");
    setAutoFillBackground(true);
    QPalette background = palette();
    // Hues are given as fractions of a turn: 228.0 / 360 here, and 0.5833 for the text below,
    // which is 210 degrees.
    background.setColor(QPalette::Window, hsla(228.0 / 360, 0.091, 0.0825));
    setPalette(background);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    text_ = strip_text(this);
    row->addWidget(text_, 1);
  }
  void set(const QString& text) {
    text_->set(DeckText::Props{text, DeckFont{12, 400, 100, false}, hsla(0.5833, 0.111, 0.91), 0, 1, std::nullopt});
    // The accessible label is a copy of the text, so it is applied again with each new message;
    // otherwise a screen reader would keep the old one.
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::StaticText;
    node.label = text.toStdString();
    node.apply(*text_, "deck/status/text");
  }

 private:
  DeckText* text_;
};

// The frame round the picture, which takes files dropped on it.
class Bezel : public QWidget {
 public:
  Bezel(DropHandler on_drop, QWidget* parent)
      : QWidget(parent), on_drop_(std::move(on_drop)) {
    // Without a handler the frame takes no drops at all, which is why dropEvent() can call
    // on_drop_ without testing it.
    setAcceptDrops(bool(on_drop_));
  }

 protected:
  // A drag that carries no local file is not accepted here, so Qt offers it no drop on this
  // widget.
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!local_files(*event->mimeData()).empty()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    const auto paths = local_files(*event->mimeData());
    if (paths.empty()) return event->ignore();
    event->acceptProposedAction();
    on_drop_(paths);
  }

 private:
  // Links that aren't local files are left out, not refused: a drop of two files and one web
  // address yields two paths. The order of the drop is kept.
  static std::vector<std::filesystem::path> local_files(const QMimeData& data) {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : data.urls())
      if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
    return paths;
  }

  DropHandler on_drop_;
};

}  // namespace

// The new widget takes ownership of the layout. Margins and spacing are zeroed here, so a caller
// that wants its own must set them after this call, as the body and the strips do.
QWidget* DeckLayout::container(const char* id, QBoxLayout* layout, QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(id);
  no_margins(layout);
  widget->setLayout(layout);
  return widget;
}

DeckLayout::DeckLayout(Deck& deck, DeckChildren& children,
                       DropHandler on_drop)
    : deck_(deck), children_(children), overlays_(&deck) {
  // The faceplate belongs to no layout, so resized() has to give it the deck's rectangle by hand.
  // It is lowered under its siblings and lets the mouse through.
  faceplate_ = new ov_ui::deck::surfaces::Faceplate(&deck);
  faceplate_->setAttribute(Qt::WA_TransparentForMouseEvents);
  faceplate_->lower();

  auto* root = new QVBoxLayout(&deck);
  no_margins(root);
  header_ = new DeckHeader(deck, &deck);
  root->addWidget(header_);
  if (children.midi_banner) {
    banner_ = children.midi_banner;
  } else {
    banner_ = new StandIn("midi/banner", QStringLiteral("MIDI learn"), false, &deck);
    banner_->setFixedHeight(30);
  }
  root->addWidget(banner_);

  // The body: the sidebar and the bezel, then the right column.
  QWidget* body = container("deck/body", new QHBoxLayout, &deck);
  body->layout()->setSpacing(kColumnGap);
  root->addWidget(body, 1);
  QWidget* panels = container("deck/panels", new QHBoxLayout, body);
  panels->layout()->setSpacing(kColumnGap);
  body->layout()->addWidget(panels);
  // Only the panels stretch in the body, and in them only the bezel does. The side columns have
  // fixed widths, so the picture gets whatever width they leave.
  static_cast<QHBoxLayout*>(body->layout())->setStretchFactor(panels, 1);

  sidebar_layout_ = new QVBoxLayout;
  sidebar_ = container("deck/sidebar", sidebar_layout_, panels);
  panels->layout()->addWidget(sidebar_);
  // Both views stand in the sidebar for good; render() shows one of them and hides the other.
  for (QWidget* view : {children.look_library.data(), children.saved_looks.data()}) sidebar_layout_->addWidget(view);

  auto* bezel_layout = new QVBoxLayout;
  auto* bezel = new Bezel(std::move(on_drop), panels);
  bezel->setObjectName("monitor/bezel");
  no_margins(bezel_layout);
  bezel->setLayout(bezel_layout);
  bezel->setMinimumWidth(100);
  static_cast<QHBoxLayout*>(panels->layout())->addWidget(bezel, 1);

  QWidget* source = container("monitor/source-strip", new QHBoxLayout, bezel);
  source->setFixedHeight(30);
  source->layout()->setContentsMargins(18, 0, 18, 0);
  source_strip_ = new SourceStrip(source);
  source->layout()->addWidget(source_strip_);
  bezel_layout->addWidget(source);

  auto* glass = new ov_ui::deck::surfaces::SmokedGlass({5, true}, bezel);
  glass->setMinimumHeight(100);
  auto* glass_layout = new QVBoxLayout(glass);
  // The lip is kept free on all four sides, so the picture lies inside the glass's edge.
  const int lip = ov_ui::deck::surfaces::SmokedGlass::kLipMargin;
  glass_layout->setContentsMargins(lip, lip, lip, lip);
  picture_ = new monitor::PictureArea(deck, glass);
  glass_layout->addWidget(picture_);
  monitor::IdleKeyHandlers idle;
  // The handlers hold the deck by reference, so the deck has to outlive the keys. They only
  // forward: what the card shows is decided in the deck.
  idle.hover = [&deck](monitor::IdleItem item, bool on) { deck.set_idle_item(item, on); };
  idle.focus = [&deck](monitor::IdleItem item, bool on) { deck.set_idle_focus(item, on); };
  idle.press = [&deck](monitor::IdleItem item, bool down) { deck.set_idle_pressed(item, down); };
  idle.activate = [&deck](monitor::IdleItem item) { deck.activate_idle_key(item); };
  // The picture area is the parent because the row measures itself against its parent's size. The
  // keys stay hidden until a render asks for them.
  idle_keys_ = new monitor::IdleKeys(std::move(idle), picture_);
  idle_keys_->hide();
  auto* glass_row = new QHBoxLayout;
  glass_row->setContentsMargins(14, 0, 14, 0);
  glass_row->addWidget(glass);
  bezel_layout->addLayout(glass_row, 1);

  bezel_layout->addWidget(children.transport);
  auto* program_row = new QHBoxLayout;
  program_row->setContentsMargins(14, 6, 14, 0);
  program_strip_ = new ProgramStrip(deck.model_host_handle(), [&deck] { deck.cancel_launch(); }, bezel);
  program_row->addWidget(program_strip_);
  bezel_layout->addLayout(program_row);

  QWidget* status = container("monitor/status-strip", new QHBoxLayout, bezel);
  status->setFixedHeight(44);
  status->layout()->setContentsMargins(14, 6, 14, 12);
  status_strip_ = new StatusStrip(*deck.model_host_handle(), status);
  status_strip_->set_views(children.status_lamps, children.output_lamps, children.engine_readouts);
  status->layout()->addWidget(status_strip_);
  bezel_layout->addWidget(status);

  right_layout_ = new QVBoxLayout;
  right_column_ = container("deck/right-column", right_layout_, body);
  body->layout()->addWidget(right_column_);
  // The card first, over the panel.
  if (children.context_card) right_layout_->addWidget(children.context_card);
  // Both panels have the same stretch, but render() shows just one, which then takes the height
  // the context card leaves.
  for (QWidget* view : {children.controls.data(), children.simple_panel.data()}) right_layout_->addWidget(view, 1);

  bottom_strip_ = container("deck/bottom-strip", new QVBoxLayout, &deck);
  // The dock's transport row holds the drawer's key; without a dock it
  // stands on a row of its own.
  auto* dock = dynamic_cast<DeckPart*>(children.live_dock.data());
  // This stays false when the drawer is missing, when there is no dock, or when the dock is no
  // DeckPart, since the cast then gives null. Only a dock that takes the key keeps the drawer out
  // of the strip's own layout.
  const bool placed = children.modulation_drawer && dock && dock->place_modulation_key(children.modulation_drawer);
  for (QWidget* view : {placed ? nullptr : children.modulation_drawer.data(), children.live_dock.data()})
    if (view) bottom_strip_->layout()->addWidget(view);
  root->addWidget(bottom_strip_);

  status_bar_ = new StatusBar(&deck);
  root->addWidget(status_bar_);
}

DeckLayout::~DeckLayout() = default;

QWidget& DeckLayout::faceplate() { return *faceplate_; }

void DeckLayout::resized() { faceplate_->setGeometry(deck_.rect()); }

void DeckLayout::render(const MainLayoutProps& props, const monitor::PictureProps& picture) {
  // The faceplate lies under the whole deck: setting it repaints every panel,
  // so only a new finish does. It reads the picture's hole as it paints, and
  // the picture's move repaints it.
  if (faceplate_finish_ != Theme::current()) {
    // A weak pointer keeps the faceplate from holding the deck's cell alive; once the cell is gone
    // the faceplate is told of no hole.
    faceplate_->set([bounds = std::weak_ptr<std::optional<QRectF>>(deck_.picture_bounds_cell())]()
                        -> std::optional<QRectF> {
      auto cell = bounds.lock();
      return cell ? *cell : std::nullopt;
    });
    faceplate_finish_ = Theme::current();
  }
  resized();

  header_->render(props.header);
  banner_->setVisible(props.midi_learn);
  // Stand-ins carry no meta-object of their own: qobject_cast would take any widget for one.
  for (QWidget* child : deck_.findChildren<QWidget*>())
    if (auto* stand_in = dynamic_cast<StandIn*>(child)) stand_in->restyle();

  // A width of 0 is how the props say that a column is closed.
  const bool sidebar = props.widths.library > 0;
  const bool right = props.widths.inspector > 0;
  // Hiding the column that holds the focus would hand it to whatever is
  // next in the chain: it goes to the column that comes in its place, else
  // to the deck, where the keys still work.
  QWidget* focused = QApplication::focusWidget();
  // All of this must run before the setVisible() calls, because isHidden() still has to tell the
  // state of the last render. With the focus in the sidebar, a library width of 0 and a right
  // column that is only now opening, the focus goes to the right column. If that column was
  // already open, this stays null and the deck takes the focus.
  QWidget* instead = nullptr;
  bool loses_focus = false;
  if (focused != nullptr) {
    if (!sidebar && !sidebar_->isHidden() && sidebar_->isAncestorOf(focused)) {
      loses_focus = true;
      if (right && right_column_->isHidden()) instead = right_column_;
    }
    if (!right && !right_column_->isHidden() && right_column_->isAncestorOf(focused)) {
      loses_focus = true;
      if (sidebar && sidebar_->isHidden()) instead = sidebar_;
    }
  }
  sidebar_->setVisible(sidebar);
  sidebar_->setFixedWidth(int(props.widths.library));
  children_.saved_looks->setVisible(props.saved_looks_tab);
  children_.look_library->setVisible(!props.saved_looks_tab);

  right_column_->setVisible(right);
  right_column_->setFixedWidth(int(props.widths.inspector));
  children_.simple_panel->setVisible(props.simple);
  children_.controls->setVisible(!props.simple);
  // Called only after both columns and the views in them have been switched, since the search
  // passes over controls that are hidden inside the column.
  if (loses_focus) focus_first_in(instead);

  source_strip_->set(props.source);
  status_strip_->set(props.status);
  program_strip_->refresh();
  children_.transport->setVisible(props.movie);
  picture_->set(picture);
  idle_keys_->set(props.live_key);
  idle_keys_->setVisible(props.idle_keys);
  // Setting the picture raises its own layers above their siblings, so the keys must be raised
  // after it to stay in reach of the pointer.
  if (props.idle_keys) idle_keys_->raise();

  bottom_strip_->setVisible(children_.live_dock != nullptr);
  status_bar_->setVisible(props.error_text.has_value());
  // The member is a plain QWidget pointer because StatusBar is local to this source; the
  // constructor stores nothing else in it, so the cast holds. Without an error the bar hides and
  // keeps its last text.
  if (props.error_text) static_cast<StatusBar*>(status_bar_)->set(QString::fromStdString(*props.error_text));

  overlays_.begin();
  // The modal layer is asked for between begin() and end() only while the props want it, and
  // raised each time so that it lies over the rest of the deck.
  if (props.modal_layer) overlays_.child<files::ModalLayer>("library/save-modal", &deck_).raise();
  overlays_.end();
}

// Qt's focus chain is a ring through the whole window, so the walk ends when it comes back to the
// column, and widgets outside the column are skipped on the way. If nothing in it can take Tab, or
// the column is null, the deck itself gets the focus.
void DeckLayout::focus_first_in(QWidget* column) {
  if (column != nullptr) {
    for (QWidget* next = column->nextInFocusChain(); next != column; next = next->nextInFocusChain()) {
      if (!column->isAncestorOf(next)) continue;
      // The mask lets StrongFocus through as well as TabFocus, but not ClickFocus. isVisibleTo()
      // asks about visibility within the column, so it doesn't depend on whether the widgets above
      // the column are showing.
      if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(column)) {
        next->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
  }
  deck_.setFocus(Qt::OtherFocusReason);
}

}  // namespace ov_views::shell

/*
 * Builds the Setup window: a rail of items beside a scrolled column that holds all the pages, of
 * which one is visible. Model events, appearance changes and page changes end in a request on
 * render_, and render() then draws the faceplate, the rail and the visible page from current
 * settings. set_page() changes the page and publishes it in the shared page state, which the
 * window also observes, so a page asked for elsewhere arrives the same way. Apart from this, a
 * filter on the top-level window brings layouts up to date before each repaint.
 */
#include "ov_views/shell/setup/setup_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/secondary_menus/secondary_menus.h"
#include "ov_views/shell/setup/agents_page.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/midi_page.h"
#include "ov_views/shell/setup/osc_page.h"
#include "ov_views/shell/setup/kit.h"
#include "ov_views/shell/setup/output_page.h"
#include "ov_views/shell/setup/pages.h"
#include "ov_views/shell/setup/plugins.h"
#include "ov_views/shell/setup/stack.h"
#include "ov_views/shell/setup/updates_page.h"
#include "rail_item.h"

namespace ov_views::shell::setup {
namespace {

using appearance::AppearanceSettings;
using kit::Stack;
using kit::Tone;
using ov_prefs::Key;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

// A failed read, a key with nothing stored and a value that is not a bool all count as off, so a
// lamp lights only for a stored true.
bool stored_true(ov_prefs::Prefs& prefs, Key key) {
  const auto stored = prefs.get(key);
  if (!stored || !*stored) return false;
  const bool* value = (*stored)->get_if<bool>();
  return value && *value;
}

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

}  // namespace

bool rail_lamp(SetupPage page, ov_prefs::Prefs& prefs, const std::function<bool()>& plugins_need_attention) {
  switch (page) {
    case SetupPage::Updates: return plugins_need_attention && plugins_need_attention();
    case SetupPage::Output:
      // One output that is on is enough to light the lamp.
      for (const Key key : {Key::syphonOutput, Key::displayOut, Key::ndiOut, Key::cameraOut})
        if (stored_true(prefs, key)) return true;
      return false;
    case SetupPage::Osc: return stored_true(prefs, Key::oscEnabled);
    case SetupPage::Agents: return stored_true(prefs, Key::mcpEnabled);
    case SetupPage::Midi:
    case SetupPage::Appearance: return false;
  }
  return false;
}

SetupWindow::SetupWindow(ModelHost& host, SetupPage page, SetupServices services, QWidget* parent)
    : QWidget(parent),
      host_(host),
      services_(std::move(services)),
      face_(new ov_ui::deck::surfaces::Faceplate),
      nav_(new Stack({false, 0, QMargins(14, 0, 14, 16), {}})),
      page_area_(new QScrollArea),
      page_column_(new QWidget),
      render_([this] { render(); }) {
  // Missing services get their defaults before anything else is made: the output page is handed
  // open_url below, and set_page() uses refresh_installers.
  if (!services_.open_url)
    services_.open_url = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
  if (!services_.refresh_installers)
    services_.refresh_installers = [] { plugins::Plugins::global().refresh_installed(); };
  if (!services_.plugins_need_attention)
    services_.plugins_need_attention = [] { return plugins::Plugins::global().need_attention(); };

  subscriptions_.push_back(host_.subscribe([this](const model_host::ModelEvent& event) {
    // An interface preference toggled, the finish changed, a preference stored.
    const auto tag = event.index();
    // These are positions in the ModelEvent variant, so reordering its alternatives would change
    // which events cause a redraw.
    if (tag == 0 || tag == 1 || tag == 3) render_.request();
  }));
  subscriptions_.push_back(AppearanceSettings::observe([this] { render_.request(); }));
  subscriptions_.push_back(setup_page_state().observe([window = QPointer<SetupWindow>(this)] {
    const SetupPage* asked = setup_page_state().try_get();
    // The comparison ends the loop: set_page() stores page_ before it publishes, so the window's
    // own change finds nothing to do here. Only a page set from elsewhere goes on to set_page().
    if (window && asked && *asked != window->page_) window->set_page(*asked);
  }));

  // The views are stored by the enum's value, the index page_view() uses. For four of the pages a
  // factory among the services, when given, takes the place of the built-in view.
  pages_[std::size_t(SetupPage::Updates)] =
      services_.updates_page ? services_.updates_page(host_) : new pages::UpdatesPage(host_);
  pages_[std::size_t(SetupPage::Output)] = new output_page::OutputPage(host_, services_.open_url);
  pages_[std::size_t(SetupPage::Osc)] =
      services_.osc_page ? services_.osc_page(host_) : new osc_page::OscPage(host_);
  pages_[std::size_t(SetupPage::Midi)] =
      services_.midi_page ? services_.midi_page(host_) : new midi_page::MidiPage(host_, services_.show_deck);
  pages_[std::size_t(SetupPage::Agents)] =
      services_.agents_page ? services_.agents_page(host_) : new agents_page::AgentsPage(host_);
  pages_[std::size_t(SetupPage::Appearance)] = new pages::AppearancePage(host_);

  // The window's content: rail, groove, page.
  face_->setObjectName("setup");
  ov_ui::deck::deck_font(*face_, DeckFont{12, 400, 100, false});
  auto* row = new QHBoxLayout(face_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  nav_->setFixedWidth(204);
  nav_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  row->addWidget(nav_);
  row->addWidget(new ov_ui::deck::surfaces::Groove({true}));
  page_area_->setObjectName("setup/page");
  page_area_->setFrameShape(QFrame::NoFrame);
  // The column takes the width of the visible area and there is no sideways scrolling, so page
  // texts have to wrap.
  page_area_->setWidgetResizable(true);
  page_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page_area_->setFocusPolicy(Qt::NoFocus);
  page_area_->viewport()->setAutoFillBackground(false);
  page_column_->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(page_column_);
  column->setContentsMargins(22, 44, 22, 24);
  column->setSpacing(0);
  for (QWidget* view : pages_) {
    column->addWidget(view);
    // render() shows the current page; until then none is visible.
    view->hide();
  }
  // Takes the spare height, so that a page shorter than the window stays at the top.
  column->addStretch(1);
  page_area_->setWidget(page_column_);
  // The faceplate shows through: the scroll area fills its content.
  page_column_->setAutoFillBackground(false);
  page_area_->setAutoFillBackground(false);
  page_area_->setStyleSheet("QScrollArea { background: transparent; }");
  row->addWidget(page_area_, 1);

  binding_ = std::make_unique<secondary_menus::SecondaryMenuBinding>(
      this, "Setup", [this] { render_.request(); },
      [this](std::function<void()> changed) {
        return host_.subscribe([changed = std::move(changed)](const model_host::ModelEvent&) { changed(); });
      },
      services_.windows);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The binding's root fills the window, not the faceplate itself; render() hands the faceplate to
  // the binding.
  outer->addWidget(binding_->root());

  // A control the keyboard reaches is scrolled into view: in a short window
  // the page's lower fields lie below the visible part.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The signal covers the whole application and gives null when focus leaves it, so anything
    // outside the page column is passed over. The 24 pixels keep the control off the upper and
    // lower edge.
    if (now && page_column_->isAncestorOf(now)) page_area_->ensureWidgetVisible(now, 0, 24);
  });

  set_page(page);
  // The first draw is not left to the end of an update that may never come.
  render();
}

SetupWindow::~SetupWindow() {
  if (painted_window_) painted_window_->removeEventFilter(this);
}

void SetupWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The top-level window can be another one at a later show, if this widget was moved to a new
  // parent. The filter then moves along, and a repeated show does not install it twice.
  if (window() == painted_window_) return;
  if (painted_window_) painted_window_->removeEventFilter(this);
  painted_window_ = window();
  painted_window_->installEventFilter(this);
}

bool SetupWindow::eventFilter(QObject* watched, QEvent* event) {
  // A filter runs before the window handles its own repaint request, so the layouts are settled in
  // time for that frame. The event itself is passed on.
  if (watched == painted_window_ && event->type() == QEvent::UpdateRequest) settle_page_layout();
  return QWidget::eventFilter(watched, event);
}

// Lays the shown page out before the window draws: the innermost layouts
// first, then the scrolled column to the page's height at its width. Left to
// the event loop, a layout hands a change on to its parent one posted event
// at a time, and a frame drawn in between shows a text that grew cut short,
// for as long as the loop is kept busy elsewhere.
void SetupWindow::settle_page_layout() {
  // The lambda gets itself as an argument because it cannot call itself by name. Children come
  // before their parent's layout, which then sees their new size hints. Hidden widgets are
  // skipped, and with them the pages not shown.
  const auto settle = [](const auto& self, QWidget& widget) -> void {
    for (QObject* child : widget.children())
      if (auto* inner = qobject_cast<QWidget*>(child); inner && !inner->isHidden()) self(self, *inner);
    if (QLayout* layout = widget.layout()) layout->activate();
  };
  settle(settle, *page_column_);
  // Sent, not posted: the scroll area has to resize the column now, since a posted event would
  // come after the frame.
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(page_area_, &request);
}

QWidget* SetupWindow::page_view(SetupPage page) const { return pages_[std::size_t(page)]; }

void SetupWindow::set_page(SetupPage page) {
  // Runs each time the Updates page is asked for, even when it is already shown, so that its
  // plugin states are fresh.
  if (page == SetupPage::Updates && services_.refresh_installers) services_.refresh_installers();
  // Has to come before the state is set, since the observer compares the new state with page_.
  page_ = page;
  auto& state = setup_page_state();
  // Inside an update, so that observers hear of the page once it is stored.
  if (const SetupPage* shown = state.try_get(); !shown || *shown != page) ov_ui::update([&] { state.set(page); });
  render_.request();
}

void SetupWindow::select(SetupPage page) {
  // Only a choice made on the rail gives feedback; set_page() called from elsewhere is silent.
  // Under a modal the feedback is left out, but the page still changes.
  if (!host_.modal_up()) host_.play_control_feedback(2);
  set_page(page);
}

void SetupWindow::render() {
  // The binding asks for a draw while it is being made.
  if (!binding_) return;
  const AppearanceSettings settings = AppearanceSettings::current(host_);
  const bool dark = settings.dark();
  // Set before anything is drawn: UpdatesPage, for one, reads the finish from the theme and not
  // from these settings.
  ov_ui::deck::Theme::set_finish(settings.resolved());

  face_->set();
  QPalette palette = face_->palette();
  // Children without a colour of their own inherit the text colour from the faceplate's palette.
  palette.setColor(QPalette::WindowText, kit::tone(Tone::Title, dark));
  palette.setColor(QPalette::Text, kit::tone(Tone::Title, dark));
  face_->setPalette(palette);
  nav(dark);
  for (const SetupPage page : kSetupPages) {
    QWidget* view = page_view(page);
    view->setVisible(page == page_);
    if (page != page_) continue;
    // A view from the services need not be a PageView and is then only shown. Pages that are
    // hidden are not drawn; set_page() asks for a draw when one of them is chosen.
    if (auto* drawn = dynamic_cast<PageView*>(view)) drawn->render();
  }
  binding_->bind(face_);
}

void SetupWindow::nav(bool dark) {
  ov_ui::a11y::A11yNode list;
  list.role = ov_ui::a11y::Role::TabList;
  list.label = "SETUP";
  list.apply(*nav_, "setup/nav");

  // The rail is described again at each render, and each Stack takes its children between begin()
  // and end().
  nav_->begin();
  auto& header = nav_->child<Stack>("setup/nav/header");
  header.set({true, 8, QMargins(0, 48, 0, 16), Qt::AlignBottom});
  header.begin();
  header.child<DeckText>("setup/nav/title")
      .set({"SETUP", DeckFont{10, 650, 115, false}, kit::tone(Tone::Title, dark), 0, 1, std::nullopt});
  header.child<DeckText>("setup/nav/rear-panel")
      .set({"REAR PANEL", DeckFont{7, 650, 115, false}, kit::tone(Tone::Caption, dark), 0, 1, std::nullopt});
  header.spacer("setup/nav/header-room");
  header.end();

  auto& items = nav_->child<Stack>("setup/nav/items");
  items.set({false, 8, {}, {}});
  items.begin();
  for (const SetupPage page : kSetupPages) {
    // The page's key ends the id, so the MIDI item is "setup/nav/midi". Changing a key changes
    // this id too.
    auto& item = items.child<RailItem>("setup/nav/" + std::string(page_key(page)));
    item.set({text(page_title(page)), text(page_subtitle(page)), page == page_,
              rail_lamp(page, *host_.prefs(), services_.plugins_need_attention), dark,
              kit::on_press(this, [page](SetupWindow& window) { window.select(page); })});
  }
  items.end();

  // The spacer takes the height left over, which holds the footnote at the bottom of the rail.
  nav_->spacer("setup/nav/room");
  nav_->child<DeckText>("setup/nav/footnote")
      .set({"Changes apply straight away.", DeckFont{9.5f, 400, 100, false}, kit::tone(Tone::Caption, dark), 0, 1,
            std::nullopt});
  nav_->end();
}

}  // namespace ov_views::shell::setup

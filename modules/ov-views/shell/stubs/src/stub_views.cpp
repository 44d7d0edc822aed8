#include "ov_views/shell/stub_views.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/global.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/shell_window.h"

namespace ov_views::shell::stubs {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

// The Setup page last chosen in the run: a new Setup window starts there.
ov_ui::Global<SetupPage>& setup_page_state() {
  // Holds nothing until the first set_page, so readers go through try_get and check for null.
  static ov_ui::Global<SetupPage> state("ov_views::shell::setup::SetupPageState");
  return state;
}

QColor legend() { return QColor::fromHslF(0.0833f, 0.04f, 0.125f); }

DeckText* caption(const QString& text, float size, QWidget* parent) {
  DeckText::Props props;
  props.text = text;
  props.font = DeckFont{size, 650, 115, false};
  props.color = legend();
  props.tracking = 0.8f;
  return new DeckText(props, parent);
}

ov_ui::a11y::A11yNode group(const QString& label) {
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = label.toStdString();
  return node;
}

// A faceplate with the view's name on it.
QWidget* plain_view(const char* id, const QString& title, QWidget* parent = nullptr) {
  // Plate, layouts and caption all end up under this widget, so deleting the returned view deletes
  // the whole tree.
  auto* view = new QWidget(parent);
  group(title).apply(*view, id);
  auto* layout = new QVBoxLayout(view);
  auto* plate = new ov_ui::deck::surfaces::Faceplate(view);
  plate->set();
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plate);
  auto* inner = new QVBoxLayout(plate);
  inner->setContentsMargins(24, 40, 24, 24);
  inner->addWidget(caption(title.toUpper(), 13, plate), 0, Qt::AlignTop | Qt::AlignLeft);
  inner->addStretch(1);
  return view;
}

}  // namespace

// A window that takes one of these widgets as a child may delete it. The QPointer then reads null,
// so the next call builds a new widget and the destructor does not delete it a second time.
struct StubDrawer::Pieces {
  QPointer<QWidget> bar;
  QPointer<QWidget> content;
};

StubDrawer::StubDrawer() : pieces_(std::make_unique<Pieces>()) {}

StubDrawer::~StubDrawer() {
  delete pieces_->bar.data();
  delete pieces_->content.data();
}

QWidget* StubDrawer::panel_bar(QWidget*) {
  // Counts every call, also those that hand back the bar already built.
  ++renders_;
  if (!pieces_->bar) {
    pieces_->bar = caption("MODULATION", 11, nullptr);
    pieces_->bar->setObjectName("drawer/modulation-bar");
    pieces_->bar->setFixedHeight(32);
  }
  return pieces_->bar;
}

QWidget* StubDrawer::panel_content() {
  if (!pieces_->content) pieces_->content = plain_view("drawer/modulation-content", "Modulators");
  return pieces_->content;
}

QWidget* StubDrawer::panel_overlay(QWidget*) { return nullptr; }

std::shared_ptr<StubDrawer> stub_drawer() {
  // Only a weak reference stays here, so the static does not keep the drawer's widgets alive past
  // the last deck. A call after that makes a new drawer.
  static std::weak_ptr<StubDrawer> shared;
  auto drawer = shared.lock();
  if (!drawer) {
    drawer = std::make_shared<StubDrawer>();
    shared = drawer;
  }
  return drawer;
}

StubDeck::StubDeck(bool picture_only, std::weak_ptr<ApplicationWindows> windows, std::shared_ptr<ModulationPanel> drawer,
                   std::function<void(QRectF)> preview_frame)
    : picture_only_(picture_only),
      windows_(std::move(windows)),
      drawer_(std::move(drawer)),
      preview_frame_(std::move(preview_frame)) {
  // The deck is its own focus element. ClickFocus lets a mouse press focus it but leaves it out of
  // the Tab order.
  setFocusPolicy(Qt::ClickFocus);
  group(picture_only ? "Picture" : "Deck").apply(*this, picture_only ? "viewer" : "deck");
  auto* plate = new ov_ui::deck::surfaces::Faceplate(this);
  // Works the rectangle out anew at each call, in window coordinates. A 1280 by 770 deck placed at
  // (0, 30) in its window gives (24, 86) and 1232 by 690. The QPointer covers a call that comes
  // after the deck is gone.
  plate->set([self = QPointer<StubDeck>(this)]() -> std::optional<QRectF> {
    if (!self) return std::nullopt;
    return QRectF(self->mapTo(self->window(), self->picture_frame().topLeft()), self->picture_frame().size());
  });
  // The plate covers the whole deck, so it has to let presses through for the deck itself to get
  // them.
  plate->setAttribute(Qt::WA_TransparentForMouseEvents);
  faceplate_ = plate;
  // Hidden rather than left out, because resizeEvent sets the geometry of faceplate_ without a
  // check.
  if (picture_only) plate->hide();
  if (!picture_only) {
    // Created after the plate, so it stacks above it.
    auto* title = caption("ORVELUNE", 14, this);
    title->move(96, 16);
  }
}

QRectF StubDeck::picture_frame() const {
  if (picture_only_) return QRectF(rect());
  // A 1280 by 800 deck leaves the picture 1232 by 720 at (24, 56); the wider top margin makes room
  // for the title.
  return QRectF(rect()).adjusted(24, 56, -24, -24);
}

void StubDeck::set_palette_open(bool open) {
  // Set before the two calls below, so that observers and the menu refresh already read the new
  // value.
  palette_open_ = open;
  rendered_.send();
  if (auto windows = windows_.lock()) windows->refresh_menus();
}

void StubDeck::set_presents_sheet(bool shown) {
  sheet_ = shown;
  rendered_.send();
}

void StubDeck::resizeEvent(QResizeEvent* event) {
  DeckView::resizeEvent(event);
  faceplate_->setGeometry(rect());
  if (preview_frame_) preview_frame_(picture_frame());
  // Captures the weak registry and not the deck, so the deferred call still works when the deck
  // has been deleted and does nothing when the registry has.
  ov_ui::defer([windows = windows_] {
    if (auto shared = windows.lock()) shared->refresh_menus();
  });
}

StubSetup::StubSetup(SetupPage page) : page_(page) {
  // A stored page beats the argument, which counts only while nothing has been stored yet.
  if (const SetupPage* chosen = setup_page_state().try_get()) page_ = *chosen;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plain_view("setup/page", "Setup"));
  set_page(page_);
}

void StubSetup::set_page(SetupPage page) {
  page_ = page;
  auto node = group("Setup");
  node.value = std::string(setup_page_key(page));
  node.apply(*this, "setup");
  // Writes only when nothing is stored or the page differs, so a view built from the stored page
  // does not write it back.
  if (const SetupPage* chosen = setup_page_state().try_get(); chosen == nullptr || *chosen != page)
    setup_page_state().set(page);
}

Views stub_views(StubOptions options) {
  Views views;
  // The preview callback is copied into the factory because options ends with this function. A
  // picture-only deck gets no drawer but reports its frame through the same callback.
  views.deck = [preview = options.preview_frame](bool picture_only, const std::shared_ptr<ApplicationWindows>& windows,
                                                  ShellWindow&) -> DeckView* {
    return new StubDeck(picture_only, windows, picture_only ? nullptr : stub_drawer(), preview);
  };
  views.setup = [](SetupPage page, ShellWindow&) -> SetupView* { return new StubSetup(page); };
  views.render_queue = [](ShellWindow&) { return plain_view("render-queue", "Render Queue"); };
  views.workflow_guide = [](ShellWindow&) { return plain_view("workflow-guide", "Workflow guide"); };
  views.reference_guide = [](ShellWindow&) { return plain_view("reference-guide", "Reference guide"); };
  views.configure_viewer = [](ShellWindow& window) -> ov_core::Result<void, std::string> {
    window.setWindowTitle("Orvelune Picture Only");
    return {};
  };
  views.request_quit = [](const std::shared_ptr<ApplicationWindows>& windows) {
    // Any state but 0 means a quit is already under way, so a second request must not queue
    // another close and quit.
    if (windows->quit_state() != 0) return;
    windows->set_quit_state(1);
    // The shared pointer keeps the registry alive until the deferred call has run, after the code
    // that asked to quit has finished with its windows.
    ov_ui::defer([windows] {
      windows->close_all();
      QCoreApplication::quit();
    });
  };
  views.show_about_panel = [] {
    // open() returns at once, so the box has to outlive this function; WA_DeleteOnClose frees it
    // when the user closes it.
    auto* box = new QMessageBox(QMessageBox::Information, "About Orvelune", "Orvelune");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
  views.check_for_updates = [] {};
  return views;
}

}  // namespace ov_views::shell::stubs

// Setup, the render queue and the two guides: one window of each kind,
// brought forward when asked for again and forgotten when closed.
#include <QSize>

#include "ov_views/shell/application_windows.h"

namespace ov_views::shell {

// One row of the table in secondary_kinds(). The member pointer names the field that remembers
// this kind's window, so a single open_secondary serves all the rows.
struct ApplicationWindows::Secondary {
  Field field;
  WindowKind kind;
  const char* title;
  QSize size;
  // Reaches the window only when it is resizable; otherwise ShellWindow::open fixes the window at
  // its opening size.
  std::optional<QSize> minimum_size;
  bool resizable;
  // A plain function pointer, so the table's lambdas capture nothing. Each is handed the page,
  // though only the Setup row uses it.
  QWidget* (*make)(const Views& views, ShellWindow& window, SetupPage page);
};

std::string_view setup_page_key(SetupPage page) {
  switch (page) {
    case SetupPage::Updates: return "updates";
    case SetupPage::Output: return "output";
    case SetupPage::Osc: return "osc";
    case SetupPage::Midi: return "midi";
    case SetupPage::Agents: return "agents";
    case SetupPage::Appearance: return "appearance";
  }
  return "output";
}

// Brings the remembered window forward if it is live and of the right kind, else forgets it and
// opens a new one. Past the second block the field holds a value on both paths, which the page
// step relies on.
Status ApplicationWindows::open_secondary(const Secondary& kind, std::optional<SetupPage> page) {
  std::optional<WindowRef>& field = this->*kind.field;
  ShellWindow* window = nullptr;
  if (field) {
    window = field->live();
    if (window != nullptr && window->kind() == kind.kind) {
      // Restored first, as show() by itself leaves a minimised window minimised.
      if (window->isMinimized()) window->showNormal();
      window->show();
      window->raise();
      window->activateWindow();
    } else {
      // Closed without its handler: forgotten without a word.
      window = nullptr;
      field.reset();
    }
  }
  if (window == nullptr) {
    WindowOptions options;
    options.frame = centred(float(kind.size.width()), float(kind.size.height()), primary_display());
    options.title = kind.title;
    options.minimum_size = kind.minimum_size;
    options.resizable = kind.resizable;
    options.focus = !quiet_launch();
    window = ShellWindow::open(kind.kind, options, [&](ShellWindow& built) {
      // Captures the member pointer rather than the table row's field itself, and reaches it
      // through the weak pointer, so closing the window after this object has ended changes
      // nothing.
      built.set_close_handler([weak = weak_from_this(), member = kind.field] {
        if (auto self = weak.lock()) {
          ((*self).*member).reset();
          self->notify();
        }
        return true;
      });
      if (views_.attach_menu_bar) views_.attach_menu_bar(built.menu_bar());
      built.set_root(kind.make(views_, built, page.value_or(SetupPage::Output)));
    });
    field = WindowRef(window);
    notify();
  }
  // A new Setup window was already built with the page; this is what turns a window that was open
  // before. Without a page, an open window stays on the one it shows, while a new one starts at
  // Output.
  if (kind.kind == WindowKind::Setup && page) {
    auto setup = field->get();
    if (!setup) return ov_core::err(setup.error());
    if (auto* view = (*setup)->root_as<SetupView>()) view->set_page(*page);
  }
  return {};
}

Status ApplicationWindows::open_setup(std::optional<SetupPage> page) { return open_secondary(secondary_kinds()[0], page); }
Status ApplicationWindows::open_render_queue() { return open_secondary(secondary_kinds()[1], std::nullopt); }
Status ApplicationWindows::open_workflow_guide() { return open_secondary(secondary_kinds()[2], std::nullopt); }
Status ApplicationWindows::open_reference_guide() { return open_secondary(secondary_kinds()[3], std::nullopt); }

// The open functions above pick rows by index, so the order is fixed: 0 Setup, 1 render queue, 2
// workflow guide, 3 reference guide. A new row belongs at the end.
const ApplicationWindows::Secondary* ApplicationWindows::secondary_kinds() {
  using A = ApplicationWindows;
  // Built on the first call and kept until the program ends, so the references handed to
  // open_secondary stay valid.
  static const A::Secondary kinds[] = {
      {&A::setup_, WindowKind::Setup, "ORVELUNE Setup", QSize(780, 600), std::nullopt, false,
       [](const Views& views, ShellWindow& window, SetupPage page) -> QWidget* { return views.setup(page, window); }},
      {&A::render_queue_, WindowKind::RenderQueue, "ORVELUNE Render Queue", QSize(720, 560), QSize(660, 440), true,
       [](const Views& views, ShellWindow& window, SetupPage) { return views.render_queue(window); }},
      {&A::workflow_guide_, WindowKind::WorkflowGuide, "ORVELUNE \u00b7 Workflow guide", QSize(580, 680),
       QSize(480, 380), true, [](const Views& views, ShellWindow& window, SetupPage) { return views.workflow_guide(window); }},
      {&A::reference_guide_, WindowKind::ReferenceGuide, "ORVELUNE \u00b7 Reference guide", QSize(840, 740),
       QSize(720, 660), true,
       [](const Views& views, ShellWindow& window, SetupPage) { return views.reference_guide(window); }},
  };
  return kinds;
}

}  // namespace ov_views::shell

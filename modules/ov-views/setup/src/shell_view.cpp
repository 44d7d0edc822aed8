/*
 * Adapts SetupWindow to the shell's SetupView interface by filling a plain widget with it and
 * passing calls through. The shell has its own page enum, so pages are converted on the way in and
 * out.
 */
#include "ov_views/shell/setup/shell_view.h"

#include <QVBoxLayout>

namespace ov_views::shell::setup {
namespace {

class HostedSetup final : public shell::SetupView {
 public:
  HostedSetup(ModelHost& host, SetupPage page, SetupServices services)
      : window_(new SetupWindow(host, page, std::move(services), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window_);
  }
  void set_page(shell::SetupPage page) override { window_->set_page(from_shell(page)); }
  shell::SetupPage page() const override { return to_shell(window_->page()); }
  QSize sizeHint() const override { return window_->sizeHint(); }

 private:
  SetupWindow* window_;
};

}  // namespace

// The two lists of pages are in the same order.
SetupPage from_shell(shell::SetupPage page) { return static_cast<SetupPage>(page); }
shell::SetupPage to_shell(SetupPage page) { return static_cast<shell::SetupPage>(page); }

// The view is made without a parent; whoever calls this has to take ownership.
shell::SetupView* make_setup_view(ModelHost& host, shell::SetupPage page, SetupServices services) {
  return new HostedSetup(host, from_shell(page), std::move(services));
}

}  // namespace ov_views::shell::setup

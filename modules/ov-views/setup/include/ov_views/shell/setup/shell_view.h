// The Setup window as the application shell hosts it: the shell's Setup
// view, made for the page the shell asks for.
#pragma once

#include "ov_views/shell/setup/setup_page.h"
#include "ov_views/shell/setup/setup_window.h"
#include "ov_views/shell/views.h"

namespace ov_views::shell::setup {

SetupPage from_shell(shell::SetupPage page);
shell::SetupPage to_shell(SetupPage page);

// For Views::setup: a Setup window showing `page`.
shell::SetupView* make_setup_view(ModelHost& host, shell::SetupPage page, SetupServices services);

}  // namespace ov_views::shell::setup

// A model host that records what the shell asks of it, and the registry
// over it with the stand-in views and a screen list the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_ui/update.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/stub_views.h"

namespace ov_views::shell::testing {

// Every answer comes from the public fields, so a test can preset them before the shell asks and
// read them afterwards. Writing a field directly raises no event; only set_layout, set_modal,
// show_panel, changed and notice reach the subscribers.
class FakeHost final : public ModelHostPort {
 public:
  ov_host::HostResult<void> attach_preview(bool picture_only, const ov_host::PlatformSurface& surface) override {
    // The request is recorded before it can fail, so refused attaches count too. A set
    // attach_error wins over shut_down, and either failure leaves the current preview window as it
    // was.
    attaches.push_back({picture_only, surface});
    if (attach_error) return ov_core::err(ov_host::HostError{ov_host::HostErrorKind::Internal, *attach_error});
    if (shut_down) return ov_core::err(ov_host::HostError{ov_host::HostErrorKind::Cancelled, "model host is shut down"});
    preview = picture_only ? PreviewWindow::PictureOnly : PreviewWindow::Main;
    return {};
  }
  ov_host::HostResult<void> detach_preview() override {
    ++detaches;
    // A failed detach is counted but leaves the preview where it was. Unlike an attach, a detach
    // still succeeds after shutdown.
    if (detach_error) return ov_core::err(ov_host::HostError{ov_host::HostErrorKind::Internal, *detach_error});
    preview = PreviewWindow::None;
    return {};
  }
  PreviewWindow preview_window() const override { return preview; }
  bool menu_bar_mode() const override { return menu_bar; }
  bool is_panel_showing(std::string_view panel) const override {
    const auto open = prefs.find(ov_prefs::Key::openPanelWindows);
    const auto tab = prefs.find(ov_prefs::Key::drawerTab);
    if (open == prefs.end() || tab == prefs.end()) return false;
    // A key that is missing or holds another type reads as "not showing". Only whether the list is
    // empty matters, not what it names: with {"panel"} and the tab "modulation", the answer is
    // true for "modulation" and false for other names.
    const auto* list = open->second.get_if<ov_prefs::StringArray>();
    const auto* name = tab->second.get_if<std::string>();
    return list != nullptr && !list->empty() && name != nullptr && *name == panel;
  }
  const ov_prefs::PrefValue* layout(ov_prefs::Key key) const override {
    const auto found = prefs.find(key);
    // The pointer leads into the map, so a later set_layout of the same key changes the value
    // behind it.
    return found == prefs.end() ? nullptr : &found->second;
  }
  // As the model does: an unchanged value does nothing, a change raises
  // the layout bit.
  void set_layout(ov_prefs::Key key, ov_prefs::PrefValue value) override {
    // Recorded ahead of the equality test, so writes also holds those that changed nothing and
    // raised no event. The value is copied here because it is moved into the map below.
    writes.push_back({key, value});
    if (const auto* held = layout(key); held != nullptr && *held == value) return;
    prefs.insert_or_assign(key, std::move(value));
    changed(kLayoutChanged);
  }
  void start_background_rendering() override { ++background_starts; }
  bool modal_up() const override { return modal_window != nullptr; }
  bool blocks(const QWidget* window) const override {
    // Without keeps_input even the modal window itself counts as blocked; with it, every window
    // but that one does. A null modal window blocks nothing.
    return modal_up() && !(modal_keeps_input && modal_window == window);
  }
  ov_ui::deck::Finish finish() const override { return ov_ui::deck::Finish::Silver; }
  ov_ui::Subscription subscribe(std::function<void(const HostNotice&)> handler) override {
    return events.subscribe(std::move(handler));
  }
  void shutdown() override {
    ++shutdowns;
    shut_down = true;
  }

  // Emits as the model host does after a dispatch: one event per bit.
  void changed(std::uint32_t bit) { events.send(HostNotice{HostNotice::Kind::Changed, bit}); }
  void notice(HostNotice::Kind kind) { events.send(HostNotice{kind, 0}); }
  void set_modal(const QWidget* window, bool keeps_input = false) {
    // Both fields are set before the notice so that handlers read the new state. Passing null ends
    // the modal.
    modal_window = window;
    modal_keeps_input = keeps_input;
    notice(HostNotice::Kind::ModalChanged);
  }
  // The model showing the Modulation panel, or not.
  void show_panel(bool shown) {
    // On a fresh host this write already raises an event while the list is still missing, so the
    // panel reads as showing only from the second write on. Repeating the call with the same
    // argument adds two writes and no event.
    set_layout(ov_prefs::Key::drawerTab, ov_prefs::PrefValue::of_string("modulation"));
    set_layout(ov_prefs::Key::openPanelWindows,
               ov_prefs::PrefValue::of_string_array(shown ? ov_prefs::StringArray{"panel"} : ov_prefs::StringArray{}));
  }

  struct Attach {
    bool picture_only;
    ov_host::PlatformSurface surface;
  };
  std::vector<Attach> attaches;
  std::vector<std::pair<ov_prefs::Key, ov_prefs::PrefValue>> writes;
  std::map<ov_prefs::Key, ov_prefs::PrefValue> prefs;
  std::optional<std::string> attach_error;
  std::optional<std::string> detach_error;
  PreviewWindow preview = PreviewWindow::None;
  const QWidget* modal_window = nullptr;
  bool modal_keeps_input = false;
  bool menu_bar = false;
  bool shut_down = false;
  int detaches = 0;
  int background_starts = 0;
  int shutdowns = 0;
  ov_ui::EventEmitter<HostNotice> events;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    ::unsetenv("ORVELUNE_QA_NO_ACTIVATE");
    views = stubs::stub_views();
    views.request_quit = [this](const std::shared_ptr<ApplicationWindows>&) { ++quit_requests; };
    views.refresh_menu_bar = [this](bool palette_open, bool, std::optional<bool>) { menu_refreshes.push_back(palette_open); };
  }
  void TearDown() override {
    windows.reset();
    // Guarded pointers, because deleting one window can delete a dialog it owns that is also in
    // this list. Its entry then turns null, and deleting null does nothing.
    std::vector<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (dynamic_cast<ShellWindow*>(widget) != nullptr || widget->inherits("QDialog")) open.emplace_back(widget);
    for (const auto& widget : open) delete widget.data();
    QApplication::processEvents();
  }

  ApplicationWindows& make() {
    // The screens are read at each call, so a test may change the list after make() as well.
    windows = ApplicationWindows::create(host, views, [this] { return screens; });
    return *windows;
  }
  ShellWindow* open_main(Frame frame = {100, 80, 1400, 900}) {
    auto opened = ov_ui::update([&] { return windows->open_main(frame); });
    // A failure is recorded without ending the test, and null is returned, so callers check the
    // pointer. make() must have run first.
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    return opened ? *opened : nullptr;
  }
  // A close request as the user's close button makes it.
  static bool user_close(QWidget* window) {
    // QWidget::close returns false when the window refuses to close.
    return ov_ui::update([&] { return window->close(); });
  }

  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  std::vector<Frame> screens = {{0, 0, 1920, 1080}};
  Views views;
  std::shared_ptr<ApplicationWindows> windows;
  int quit_requests = 0;
  std::vector<bool> menu_refreshes;
};

}  // namespace ov_views::shell::testing

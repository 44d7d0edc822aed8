// The Setup window's view: the navigation rail on the left, a groove, and
// the current page on the right, which scrolls when it is taller than the
// window. Each page is made once with the window and kept, so what it holds
// survives switching away and back. The shell puts the view into its
// secondary window (780 × 600) and calls set_page when a page is asked for.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_ui/update.h"
#include "ov_views/shell/setup/setup_page.h"

class QScrollArea;

namespace ov_prefs {
class Prefs;
}
namespace ov_ui::deck::surfaces {
class Faceplate;
}
namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell::secondary_menus {
class DeckWindows;
class SecondaryMenuBinding;
}  // namespace ov_views::shell::secondary_menus

namespace ov_views::shell::setup {

using ov_views::model_host::ModelHost;

namespace kit {
class Stack;
}

// A page that the window draws again whenever it draws itself.
class PageView : public QWidget {
 public:
  using QWidget::QWidget;
  virtual void render() = 0;
};

// What the window needs from the rest of the application. Every field may
// stay empty: the window then uses its own pages and the installers' global.
struct SetupServices {
  // The window manager, for the deck commands given in this window.
  std::weak_ptr<secondary_menus::DeckWindows> windows;
  // Pages that replace the built-in ones.
  std::function<QWidget*(ModelHost&)> updates_page;
  std::function<QWidget*(ModelHost&)> osc_page;
  std::function<QWidget*(ModelHost&)> midi_page;
  std::function<QWidget*(ModelHost&)> agents_page;
  // Brings the deck window forward (the MIDI page's Learn).
  std::function<void()> show_deck;
  // Reads again whether the OpenFX and the Adobe plug-ins are installed.
  std::function<void()> refresh_installers;
  // Some editor plug-in is not installed or has an update ready.
  std::function<bool()> plugins_need_attention;
  // Opens a URL with the desktop (web pages, the recordings folder); by
  // default through QDesktopServices.
  std::function<void(const std::string& url)> open_url;
};

// Whether the rail's lamp of `page` is lit: Updates while a plug-in needs
// attention, Video out while any output is on, OSC and Agents while their
// server is on; MIDI and Appearance never. Unreadable preferences count as
// off.
bool rail_lamp(SetupPage page, ov_prefs::Prefs& prefs, const std::function<bool()>& plugins_need_attention);

class SetupWindow final : public QWidget {
 public:
  SetupWindow(ModelHost& host, SetupPage page, SetupServices services, QWidget* parent = nullptr);
  ~SetupWindow() override;

  void set_page(SetupPage page);
  SetupPage page() const { return page_; }
  // The view of `page`, made with the window.
  QWidget* page_view(SetupPage page) const;

  QSize sizeHint() const override { return {780, 600}; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void settle_page_layout();
  void nav(bool dark);
  void select(SetupPage page);

  ModelHost& host_;
  SetupServices services_;
  SetupPage page_ = SetupPage::Output;
  std::array<QWidget*, 6> pages_{};
  ov_ui::deck::surfaces::Faceplate* face_;
  kit::Stack* nav_;
  QScrollArea* page_area_;
  QWidget* page_column_;
  QPointer<QWidget> painted_window_;
  std::unique_ptr<secondary_menus::SecondaryMenuBinding> binding_;
  std::vector<ov_ui::Subscription> subscriptions_;
  ov_ui::RenderRequest render_;
};

// The text About shows as the version: "2.1.0 beta 7" for the pre-release
// label "beta.7", else the version.
std::string about_version(std::string_view version, std::string_view label);
// Brings the application's About panel forward, made on the first call.
// Nothing off the UI thread.
void show_about_panel(std::string_view version, std::string_view label);

}  // namespace ov_views::shell::setup

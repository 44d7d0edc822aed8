// Stand-ins for the views whose modules do not exist yet: the deck (with its
// modulation drawer), Setup, the render queue and the two guides, each with
// its element id and enough behaviour for the shell to work around it. The
// start-up replaces each entry of the Views record as the real view arrives.
#pragma once

#include <QRectF>
#include <functional>
#include <memory>

#include "ov_views/shell/views.h"

namespace ov_views::shell::stubs {

struct StubOptions {
  // Where the deck shows the picture, in its own coordinates, each time it
  // lays out: the model host's preview frame.
  std::function<void(QRectF frame)> preview_frame;
};

// Every entry filled: the stand-in views, a picture-only window that only
// takes its title, a quit flow that closes the windows and quits, an about
// box, no update controller, no menu bar, no forwarding.
Views stub_views(StubOptions options = {});

// The drawer every stand-in deck of a run shares.
class StubDrawer;
std::shared_ptr<StubDrawer> stub_drawer();

class StubDrawer : public ModulationPanel {
 public:
  StubDrawer();
  ~StubDrawer() override;
  QWidget* panel_bar(QWidget* bar_focus) override;
  QWidget* panel_content() override;
  QWidget* panel_overlay(QWidget* window) override;
  void release_song_drag() override { ++song_drags_released_; }
  ov_ui::Subscription observe(std::function<void()> changed) override { return changed_.subscribe(std::move(changed)); }

  void changed() { changed_.send(); }
  int song_drags_released() const { return song_drags_released_; }
  int renders() const { return renders_; }

 private:
  struct Pieces;
  std::unique_ptr<Pieces> pieces_;
  ov_ui::EventEmitter<> changed_;
  int song_drags_released_ = 0;
  int renders_ = 0;
};

// The stand-in deck: a faceplate around the picture, focusable, asking for a
// menu refresh after it lays out.
class StubDeck : public DeckView {
 public:
  StubDeck(bool picture_only, std::weak_ptr<ApplicationWindows> windows, std::shared_ptr<ModulationPanel> drawer,
           std::function<void(QRectF)> preview_frame);
  bool command_palette_open() const override { return palette_open_; }
  std::shared_ptr<ModulationPanel> modulation_drawer() const override { return drawer_; }
  QWidget* focus_element() override { return this; }
  bool presents_sheet() const override { return sheet_; }
  ov_ui::Subscription observe(std::function<void()> changed) override { return rendered_.subscribe(std::move(changed)); }
  void set_palette_open(bool open);
  void set_presents_sheet(bool shown);
  // The picture's rectangle in the deck.
  QRectF picture_frame() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool picture_only_;
  std::weak_ptr<ApplicationWindows> windows_;
  std::shared_ptr<ModulationPanel> drawer_;
  std::function<void(QRectF)> preview_frame_;
  bool palette_open_ = false;
  bool sheet_ = false;
  QWidget* faceplate_;
  ov_ui::EventEmitter<> rendered_;
};

class StubSetup : public SetupView {
 public:
  explicit StubSetup(SetupPage page);
  void set_page(SetupPage page) override;
  SetupPage page() const override { return page_; }

 private:
  SetupPage page_;
};

}  // namespace ov_views::shell::stubs

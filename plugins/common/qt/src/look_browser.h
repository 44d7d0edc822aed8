// The look browser: categories, search, a grid of looks rendered on the
// user's frame (or a demo picture), a large preview of the selected look,
// favourites, and keys to compare, apply or cancel.
#pragma once

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "orvelune/plugin/look_renderer.h"
#include "orvelune/plugin/preview_frame.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;

namespace orvelune::plugin {

namespace ui {
class Key;
}
class LookTile;

// The built-in picture the browser previews on without an input frame.
std::shared_ptr<const LookPreviewFrame> demoPicture();

class LookBrowser : public QDialog {
 public:
  // `render` replaces the engine (tests).
  LookBrowser(std::int32_t current, std::shared_ptr<const LookPreviewFrame> frame, const std::string& frameStatus,
              LookRenderer::RenderFunction render = {}, QWidget* parent = nullptr);
  ~LookBrowser() override;

  // The applied look, when the browser closed with one.
  std::optional<std::int32_t> chosen() const { return chosen_; }
  const std::vector<std::int32_t>& visible() const { return visible_; }
  std::int32_t selected() const { return selected_; }
  int columns() const;

  void selectLook(std::int32_t index);
  void toggleFavorite(std::int32_t index);
  void useFrame(bool frame);
  void compare();
  void renderVisible();
  void filter();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void accept() override;
  void reject() override;

 private:
  std::shared_ptr<const LookPreviewFrame> sourceFrame() const;
  void layOutGrid();
  void moveSelection(int step);

  std::shared_ptr<const LookPreviewFrame> frame_;
  std::shared_ptr<const LookPreviewFrame> demo_;
  std::string frameStatus_;
  std::vector<std::int32_t> visible_;
  bool useFrame_ = false;
  bool comparing_ = false;
  bool filtering_ = false;
  std::set<std::string> favorites_;
  std::vector<std::string> recent_;
  std::int32_t current_ = -1;
  std::int32_t selected_ = -1;
  std::optional<std::int32_t> chosen_;
  std::int64_t generation_ = 0;
  std::unique_ptr<LookRenderer> renderer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  QLineEdit* search_ = nullptr;
  QListWidget* categories_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* grid_ = nullptr;
  std::vector<LookTile*> tiles_;
  QLabel* preview_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* empty_ = nullptr;
  ui::Key* apply_ = nullptr;
  ui::Key* original_ = nullptr;
  ui::Key* yourFrame_ = nullptr;
  ui::Key* demoKey_ = nullptr;
};

}  // namespace orvelune::plugin

// The movie format picker of the export review and the render queue: a key
// cap showing the current codec that opens a popover list of the four. The
// owner holds the codec; the picker reports the one chosen (also the current
// one again) and never changes it itself. Rendered by the owner under the id
// "render-queue/codec" in every frame; its open state lives as long as it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ov_ui/element_scope.h"
#include "ov_ui/update.h"

namespace ov_ui::deck::keys {
class KeyCap;
}

namespace ov_views::shell::session_ui {

class CodecPicker final : public QWidget {
 public:
  struct Props {
    std::function<void(std::uint32_t codec)> on_change;
    std::uint32_t codec = 0;  // 0 to 3
    // Whether Enter on the focused trigger opens the list; without, Enter
    // passes on to the owner.
    bool enter_opens = true;
  };

  explicit CodecPicker(QWidget* parent = nullptr);
  ~CodecPicker() override;
  void set(Props props);

  bool is_open() const;
  std::uint32_t highlighted() const;
  // The open list, else null.
  QWidget* list() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct State;
  class List;
  class Row;
  class Face;
  void render();
  void render_list(ov_ui::ElementScope& inside);

  std::shared_ptr<State> state_;
  ov_ui::deck::keys::KeyCap* cap_;
  Face* face_ = nullptr;
  ov_ui::ElementScope overlays_;
  std::vector<ov_ui::Subscription> listeners_;
  bool pressed_ = false;
};

}  // namespace ov_views::shell::session_ui

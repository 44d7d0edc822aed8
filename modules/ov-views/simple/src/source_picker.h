// The picker's content: the heading with the current source, the file and
// stop keys, and the groups of cameras, frame-sharing servers, screens and
// windows, each row keyed by its element id.
#pragma once

#include <QWidget>
#include <memory>

namespace ov_ui {
class ElementScope;
}

namespace ov_views::shell::sources {

class SourceButton;

class SourcePicker final : public QWidget {
 public:
  explicit SourcePicker(QWidget* parent = nullptr);
  ~SourcePicker() override;
  // Reads the model once and renders every part.
  void set(const std::shared_ptr<SourceButton>& button);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace ov_views::shell::sources

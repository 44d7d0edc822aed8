// The display output's identify label: white bold monospaced text on a
// rounded black box at 70 % opacity, drawn into BGRA pictures on the CPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvelune::live {

class OVLIdentifyLabel {
 public:
  // Renders `text` (UTF-8) at 48 pixels; empty when no monospaced font is
  // installed.
  static OVLIdentifyLabel render(const std::string& text);

  bool empty() const { return width_ == 0; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Blends the label, centred, over a BGRA picture.
  void drawCentred(std::uint8_t* bgra, std::size_t bytesPerRow, int width, int height) const;

 private:
  int width_ = 0;
  int height_ = 0;
  // Per pixel: coverage of the box and of the text, 0…255.
  std::vector<std::uint8_t> box_;
  std::vector<std::uint8_t> ink_;
};

}  // namespace orvelune::live

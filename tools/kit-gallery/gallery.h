// The kit gallery: every control of the kit on a silver and on a black
// faceplate, side by side, a row per control.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov_gallery {

// Makes one sample of a control for the finish (`black`, else silver); the
// gallery owns what it returns.
using MakeSample = std::function<QWidget*(bool black)>;

class Gallery {
 public:
  void add(std::string name, MakeSample make) { samples_.emplace_back(std::move(name), std::move(make)); }
  std::unique_ptr<QWidget> build() const;

 private:
  std::vector<std::pair<std::string, MakeSample>> samples_;
};

// Every control the kit has so far (controls.cpp).
void add_controls(Gallery& gallery);

}  // namespace ov_gallery

// A rendered preview kept as the PNG bytes the engine gave; decoded once,
// when a tile first paints it.
#pragma once

#include <QByteArray>
#include <QPixmap>

#include "ov_views/shell/library/look_library.h"

namespace ov_views::shell::library {

class Thumbnail {
 public:
  explicit Thumbnail(QByteArray png) : png_(std::move(png)) {}
  const QPixmap& pixmap() const {
    if (!decoded_) {
      decoded_ = true;
      pixmap_.loadFromData(png_, "PNG");
    }
    return pixmap_;
  }

 private:
  QByteArray png_;
  mutable QPixmap pixmap_;
  mutable bool decoded_ = false;
};

}  // namespace ov_views::shell::library

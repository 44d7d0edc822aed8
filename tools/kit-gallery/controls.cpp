// The controls the gallery shows. A kit control joins with one call:
//   gallery.add("Knob", [](bool black) { return new ov_ui::deck::Knob(...); });
#include "gallery.h"

namespace ov_gallery {

void add_controls(Gallery& gallery) { (void)gallery; }

}  // namespace ov_gallery

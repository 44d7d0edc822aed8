// A painted part keeps the finish it was last set in until it is set again,
// and many views set a glass, a groove or a plate once, when they are built.
// When the application's finish changes, every such part takes the new one;
// test builds' interface audit asks each part for its finish to find a view
// left in the old one.
#pragma once

#include "ov_ui/deck/font.h"

namespace ov_ui::deck {

class DrawnFinish {
 public:
  virtual Finish drawn_finish() const = 0;
  // The kit's finish now in force, as a render would take it; the rest of
  // what the part was set to stays.
  virtual void take_finish() = 0;

 protected:
  ~DrawnFinish() = default;
};

// Every part of every window takes the kit's finish now in force. For the
// application's finish, not for a page that builds parts in both finishes
// side by side.
void refinish_all();

}  // namespace ov_ui::deck

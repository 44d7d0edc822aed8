// Samples of the rack choice and the numeric and hex entries, closed and open.
#pragma once

class QWidget;

namespace ov_gallery {

QWidget* rack_choice_sample();
QWidget* numeric_entry_sample();
QWidget* hex_entry_sample();

}  // namespace ov_gallery

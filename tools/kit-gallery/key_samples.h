// Samples of the kit's keys, buttons, overlays, choices and entries.
#pragma once

class QWidget;

namespace ov_gallery {

QWidget* key_sample();
QWidget* toggle_and_check_sample();
QWidget* selector_sample();
QWidget* step_trigger_icon_sample();
QWidget* rack_section_sample();
QWidget* family_and_deck_key_sample();
QWidget* panel_button_sample();

}  // namespace ov_gallery

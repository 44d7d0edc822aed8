// Whether screens and windows can be captured: an X display answers.
#pragma once

namespace orvelune::live {

bool screenCaptureAvailable();

}  // namespace orvelune::live

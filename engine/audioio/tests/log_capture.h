// Collects the engine log while a test runs.
#pragma once

#include "orvelune/testing/log_capture.h"

namespace orvelune::media::test {

using LogCapture = orvelune::testing::LogCapture;

}  // namespace orvelune::media::test

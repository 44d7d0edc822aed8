// The preference store as the model sees it.
#pragma once

#include "ov_prefs/prefs.h"

namespace ov_model {
namespace prefs = ov_prefs;
}

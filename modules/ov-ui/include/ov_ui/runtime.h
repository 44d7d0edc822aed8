// The runtime's light part, for every view and control: no Qt headers.
#pragma once

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/global.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

// The engine host draws its preview inside the application's windows through
// the toolkit view functions given here: the preview is a widget of its own,
// placed in the window's root widget below the view the window draws into, so
// that the deck paints its faceplate around the picture.
#pragma once

#include "ov_core/result.h"
#include "ov_host/host_error.h"
#include "ov_host/platform_surface.h"

class QWidget;
struct ov_view_ops;

namespace ov_views::native {

// The view functions of Qt widgets.
const ov_view_ops& widget_view_ops();

// The surface of `view`, the widget a window's content is drawn into: the
// preview goes into its parent, directly below it. A missing view fails as
// unsupported ("the underlying handle is not available"), a view without a
// parent as an internal failure.
ov_core::Result<ov_host::PlatformSurface, ov_host::HostError> surface(QWidget* view);

}  // namespace ov_views::native

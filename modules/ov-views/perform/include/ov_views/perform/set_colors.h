// The performance view's pad and step colours; the same on both finishes.
#pragma once
#include <QColor>

namespace ov_views::shell::perform::colors {

inline QColor on_air_red() { return QColor::fromHslF(0.0079365f, 1.0f, 0.58f); }
inline QColor queued_amber() { return QColor::fromHslF(0.094697f, 1.0f, 0.56f); }
inline QColor selected_teal() { return QColor::fromHslF(0.48765433f, 0.8709677f, 0.69f); }
inline QColor idle_grey() { return QColor::fromHslF(0.6f, 0.054945f, 0.545f); }
inline QColor pad_face() { return QColor::fromHslF(0.637255f, 0.068826f, 0.1235f); }
inline QColor thumbnail_well() { return QColor::fromHslF(0.633333f, 0.090909f, 0.0825f); }
inline QColor name_ink() { return QColor::fromHslF(0.583333f, 0.111111f, 0.91f); }

}  // namespace ov_views::shell::perform::colors

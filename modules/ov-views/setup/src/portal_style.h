// The desktop portal's colour scheme on a D-Bus connection: read once when
// made, then kept up to date from the portal's SettingChanged signal.
#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include "ov_views/shell/setup/appearance.h"

namespace ov_views::shell::setup::appearance {

class PortalStyle final : public QObject, public SystemStyle {
  Q_OBJECT

 public:
  explicit PortalStyle(QDBusConnection bus);
  bool is_dark() override { return dark_; }
  ov_ui::Subscription observe(std::function<void()> changed) override;

 private Q_SLOTS:
  void setting_changed(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  bool dark_ = false;
  ov_ui::EventEmitter<> changed_;
};

// "prefer dark" (1) of org.freedesktop.appearance color-scheme, however
// deeply the portal wrapped it in variants.
bool prefers_dark(const QVariant& value);

}  // namespace ov_views::shell::setup::appearance

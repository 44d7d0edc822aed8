/*
 * Follows the desktop's dark or light preference through the settings portal on D-Bus. The
 * constructor reads the value once, blocking, and then subscribes to changes; each matching signal
 * updates dark_ and notifies observers. Both paths decode the value with prefers_dark().
 */
#include "portal_style.h"

#include <QDBusMessage>

namespace ov_views::shell::setup::appearance {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// A portal that does not answer at start-up must not hold the window back.
constexpr int kReadTimeoutMs = 1000;

// ReadOne where the portal has it, else the older Read.
std::optional<QVariant> read_scheme(QDBusConnection& bus) {
  for (const char* method : {"ReadOne", "Read"}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QString::fromLatin1(method));
    call << kGroup << kKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReadTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) return reply.arguments().first();
    // A portal without the method answers UnknownMethod; anything else ends
    // the attempt.
    if (reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Peels up to four variant layers and then needs a number. A 1 wrapped twice takes two passes and
// gives true; 2, or a value that is no number, gives false.
bool prefers_dark(const QVariant& value) {
  QVariant inner = value;
  for (int depth = 0; depth < 4 && inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>();
       ++depth)
    inner = inner.value<QDBusVariant>().variant();
  bool number = false;
  const uint scheme = inner.toUInt(&number);
  return number && scheme == 1;
}

PortalStyle::PortalStyle(QDBusConnection bus) {
  // Without a bus the style stays light and never reports a change.
  if (!bus.isConnected()) return;
  if (const auto scheme = read_scheme(bus)) dark_ = prefers_dark(*scheme);
  // Qt finds the slot at run time from this text, so it must match the declared signature exactly.
  bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
              SLOT(setting_changed(QString, QString, QDBusVariant)));
}

// The callback is called without a check, so it must not be empty.
ov_ui::Subscription PortalStyle::observe(std::function<void()> changed) {
  return changed_.subscribe([changed = std::move(changed)] { changed(); });
}

void PortalStyle::setting_changed(const QString& group, const QString& key, const QDBusVariant& value) {
  // The portal sends this signal for other settings too.
  if (group != kGroup || key != kKey) return;
  // Stored before observers are told, so is_dark() already gives the new answer inside their
  // callbacks.
  dark_ = prefers_dark(value.variant());
  ov_ui::update([this] { changed_.send(); });
}

std::shared_ptr<SystemStyle> desktop_style() { return std::make_shared<PortalStyle>(QDBusConnection::sessionBus()); }

}  // namespace ov_views::shell::setup::appearance

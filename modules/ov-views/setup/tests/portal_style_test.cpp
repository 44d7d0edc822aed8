// The desktop's colour scheme over a private session bus (dbus-daemon) with
// a portal of the test's own: the first read, the older Read, no portal at
// all, and the change signal.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

#include "portal_style.h"

namespace ov_views::shell::setup::appearance::testing {
namespace {

const QString kPath = "/org/freedesktop/portal/desktop";
const QString kInterface = "org.freedesktop.portal.Settings";

// Adds one D-Bus variant layer. ReadOne below answers with one layer round the number and Read
// with two, so a reader has to unwrap as many as it finds.
QVariant wrapped(const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); }

TEST(PrefersDarkTest, OnlyPreferDarkIsDark) {
  // The number 1 counts as dark bare, in one layer and in two. The numbers 2 and 0, a string and
  // an invalid QVariant all come out light, so an odd reply can't turn the desktop dark.
  const std::vector<std::pair<QVariant, bool>> cases = {
      {QVariant(1u), true},           {wrapped(1u), true},  {wrapped(wrapped(1u)), true}, {QVariant(2u), false},
      {QVariant(0u), false},          {wrapped(2u), false}, {QVariant("dark"), false},    {QVariant(), false},
  };
  for (const auto& [value, dark] : cases) EXPECT_EQ(prefers_dark(value), dark) << value.typeName();
}

// Answers the settings calls from a thread of its own, so that the blocking
// read of the code under test gets its reply.
class FakePortal final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Returning false hands a message for another interface back to Qt D-Bus. Returning true says it
  // has been answered, which holds for the error reply too.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kInterface) return false;
    QDBusConnection bus(connection);
    const uint value = scheme;
    // With knows_read_one off, ReadOne falls through to the UnknownMethod error, as from a portal
    // that offers just Read.
    if (message.member() == "ReadOne" && knows_read_one) bus.send(message.createReply(wrapped(value)));
    else if (message.member() == "Read") bus.send(message.createReply(wrapped(wrapped(value))));
    else bus.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "no such method"));
    return true;
  }
  // Atomic because the test thread sets these while handleMessage reads them on the portal's
  // thread.
  std::atomic<uint> scheme = 1;
  std::atomic<bool> knows_read_one = true;
};

class PortalStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing a private connection makes libdbus complain, which it treats
    // as fatal unless told otherwise.
    qputenv("DBUS_FATAL_WARNINGS", "0");
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    // A skip here leaves out the test body, but TearDown still runs, so it has to cope with a
    // daemon and a portal that never started.
    if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(folder.isValid());
    const QString socket = folder.filePath("bus");
    address = "unix:path=" + socket;
    QFile config(folder.filePath("bus.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString("<busconfig><type>session</type><listen>%1</listen>"
                         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                     .arg(address)
                     .toUtf8());
    // Closing flushes the text to disk; the daemon reads the file as soon as it starts.
    config.close();
    // Without a fork the daemon stays the direct child of this QProcess, so terminate() in
    // TearDown reaches it.
    daemon_process.start(daemon, {"--nofork", "--nopidfile", "--config-file=" + config.fileName()});
    ASSERT_TRUE(daemon_process.waitForStarted());
    // The socket's file appears when the daemon binds it, a moment before
    // it listens: until then a connection is refused.
    int probe = 0;
    // Each try takes a fresh connection name (probe0, probe1 and so on) and drops it again,
    // because connectToBus hands back an existing connection when the name is already in use.
    const auto serving = [&] {
      if (!QFile::exists(socket)) return false;
      const QString name = QString("probe%1").arg(probe++);
      const bool connected = QDBusConnection::connectToBus(address, name).isConnected();
      QDBusConnection::disconnectFromBus(name);
      return connected;
    };
    ASSERT_TRUE(QTest::qWaitFor(serving, 5000)) << "the bus did not start";
  }
  // The thread stops first, so that no call is being answered when the portal is deleted. The
  // daemon goes last, after the connections to it are closed.
  void TearDown() override {
    if (portal_thread.isRunning()) {
      portal_thread.quit();
      portal_thread.wait();
    }
    portal.reset();
    QDBusConnection::disconnectFromBus("portal");
    QDBusConnection::disconnectFromBus("client");
    daemon_process.terminate();
    daemon_process.waitForFinished();
  }

  // The portal on the bus, answering from its own thread.
  QDBusConnection start_portal() {
    QDBusConnection bus = QDBusConnection::connectToBus(address, "portal");
    EXPECT_TRUE(bus.isConnected());
    portal = std::make_unique<FakePortal>();
    EXPECT_TRUE(bus.registerVirtualObject(kPath, portal.get()));
    EXPECT_TRUE(bus.registerService("org.freedesktop.portal.Desktop"));
    // Registered first and moved afterwards: calls are then handled by the event loop of
    // portal_thread. Answered on the test's thread, a blocking read there would wait for a reply
    // that its own thread had to send.
    portal->moveToThread(&portal_thread);
    portal_thread.start();
    return bus;
  }
  // Calls within one test share a connection, as the name is the same; TearDown closes it by that
  // name.
  QDBusConnection client() { return QDBusConnection::connectToBus(address, "client"); }

  QTemporaryDir folder;
  QString address;
  QProcess daemon_process;
  QThread portal_thread;
  std::unique_ptr<FakePortal> portal;
};

TEST_F(PortalStyleTest, WithoutAPortalTheDesktopIsLight) {
  PortalStyle style(client());
  EXPECT_FALSE(style.is_dark());
}

// A new PortalStyle for each step, since the first read is what is tested. The steps are ReadOne
// giving 1, then Read giving 1 in two layers, then Read giving 2, which is light.
TEST_F(PortalStyleTest, ReadsTheSchemeAtStartWithEitherMethod) {
  start_portal();
  EXPECT_TRUE(PortalStyle(client()).is_dark());
  portal->knows_read_one = false;
  EXPECT_TRUE(PortalStyle(client()).is_dark());
  portal->scheme = 2;
  EXPECT_FALSE(PortalStyle(client()).is_dark());
}

TEST_F(PortalStyleTest, FollowsTheChangeSignal) {
  QDBusConnection bus = start_portal();
  PortalStyle style(client());
  ASSERT_TRUE(style.is_dark());
  int changes = 0;
  auto watching = style.observe([&] { ++changes; });
  const auto signal = [&](const QString& group, const QString& key, uint value) {
    QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
    message << group << key << wrapped(value);
    ASSERT_TRUE(bus.send(message));
  };
  // Sent ahead of the real change and with the same number. D-Bus keeps the order of one sender's
  // messages, so this one has arrived by the time the colour scheme's is seen.
  signal("org.freedesktop.appearance", "accent-color", 2);
  signal("org.freedesktop.appearance", "color-scheme", 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 5000));
  EXPECT_FALSE(style.is_dark());
  // Two signals went out, yet the observer ran once.
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace ov_views::shell::setup::appearance::testing

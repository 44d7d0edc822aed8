/*
 * Does the arithmetic behind the picture viewer and makes the request that holds off the desktop's
 * screen saver. The free functions and Fade::at keep no state between calls. ViewerLifetime ties
 * the request to an object's life: desktop() supplies the two D-Bus calls, the constructor makes
 * the first and keeps its cookie, and the destructor hands that cookie back.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ov_views/shell/monitor/viewer.h"

namespace ov_views::shell::monitor::viewer {

// Follows a Bezier curve with control points (x1, 0) and (x2, 1): 24 halvings find the c whose x
// equals progress, then c gives the height. The search needs x to rise with c, which holds while
// x1 and x2 lie within 0 to 1.
double ease(double progress, double x1, double x2) {
  double low = 0;
  double high = 1;
  for (int step = 0; step < 24; ++step) {
    const double c = (low + high) / 2;
    const double x = 3 * c * (1 - c) * (1 - c) * x1 + 3 * c * c * (1 - c) * x2 + c * c * c;
    if (x < progress) low = c;
    else high = c;
  }
  const double c = (low + high) / 2;
  return 3 * c * c * (1 - c) + c * c * c;
}

double Fade::at(double now) const {
  // A zero or negative duration counts as finished, which also avoids dividing by it.
  const double p = duration > 0 ? std::clamp((now - start) / duration, 0.0, 1.0) : 1.0;
  if (p >= 1) return to;
  return from + (easing_out ? ease_out(p) : ease_in(p)) * (to - from);
}

QRectF picture_rect(QSizeF window, double source_width, double source_height) {
  if (source_width <= 0 || source_height <= 0) {
    source_width = 16;
    source_height = 9;
  }
  // The smaller ratio keeps the whole picture inside: 16 by 9 in a 1000 by 1000 window scales by
  // 62.5 to 1000 by 562.5, with 218.75 above and below.
  const double scale = std::min(window.width() / source_width, window.height() / source_height);
  const QSizeF size(source_width * scale, source_height * scale);
  return QRectF(QPointF((window.width() - size.width()) * 0.5, (window.height() - size.height()) * 0.5), size);
}

int channel_pixel_size(double picture_height) { return std::max(2, int(std::lround(picture_height / 270))); }

std::string channel_label(std::uint64_t number, const std::string& upper_name) {
  char head[32];
  // Two digits are the least, not the most: 7 gives "CH 07 " and 123 gives "CH 123 ". Even a
  // 20-digit number fits the buffer.
  std::snprintf(head, sizeof head, "CH %02llu ", static_cast<unsigned long long>(number));
  return head + upper_name;
}

std::string upper(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

ViewerLifetime::Inhibitor ViewerLifetime::desktop() {
  constexpr int kTimeoutMs = 1000;
  const auto message = [](const char* method) {
    return QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                          "org.freedesktop.ScreenSaver", method);
  };
  Inhibitor inhibitor;
  inhibitor.inhibit = [message]() -> std::optional<std::uint32_t> {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = message("Inhibit");
    call << QStringLiteral("Orvelune") << QStringLiteral("Orvelune viewer");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // A value that is no number becomes 0, which the destructor takes as nothing to release.
    return reply.arguments().front().toUInt();
  };
  inhibitor.release = [message](std::uint32_t cookie) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = message("UnInhibit");
    call << cookie;
    bus.call(call, QDBus::Block, kTimeoutMs);
  };
  return inhibitor;
}

ViewerLifetime::ViewerLifetime(Inhibitor inhibitor) : inhibitor_(std::move(inhibitor)) {
  // A failed request leaves nothing to give back; the viewer works on.
  if (inhibitor_.inhibit) cookie_ = inhibitor_.inhibit().value_or(0);
}

ViewerLifetime::~ViewerLifetime() {
  if (cookie_ != 0 && inhibitor_.release) inhibitor_.release(cookie_);
}

}  // namespace ov_views::shell::monitor::viewer

/*
 * Supplies the colours, fonts, labels and keys that the panels are built from. The two font family
 * names are shared by the whole process: registerFonts() may replace them, and font() reads them
 * afresh at each call. Registration therefore has to come before any widget is given a font,
 * because a QFont already handed out keeps its old family.
 */
#include "panel_style.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <filesystem>
#include <mutex>

namespace orvelune::plugin::ui {

namespace {
// Level runs from 0 (black) to 1 (white).
QColor grey(double level) { return QColor::fromRgbF(level, level, level); }
// Fallback names, kept when a font file can't be loaded; Qt then substitutes a face if no such
// family is installed.
QString gRegular = "Archivo";
QString gSemibold = "Archivo";
}  // namespace

QColor ink() { return grey(0.87); }
QColor dim() { return grey(0.55); }
QColor cyan() { return QColor::fromRgbF(0.30, 0.88, 0.85); }
QColor smoke() { return grey(0.065); }
QColor faceplate() { return grey(0.10); }

void registerFonts(const std::string& resources) {
  static std::once_flag once;
  // Only the first call's path counts. Later calls return without looking at theirs.
  std::call_once(once, [&] {
    const auto add = [&](const char* file, QString& family) {
      const std::filesystem::path path = std::filesystem::path(resources) / file;
      const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path.string()));
      // A failed load gives id -1 and leaves the fallback name. The family is read from the font
      // because a semibold face may register under a name of its own.
      if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty()) {
        family = QFontDatabase::applicationFontFamilies(id).front();
      }
    };
    add("Archivo-Regular.ttf", gRegular);
    add("Archivo-SemiBold.ttf", gSemibold);
  });
}

QFont font(double size, bool semibold) {
  QFont f(semibold ? gSemibold : gRegular);
  // Pixel sizes are whole numbers, so this rounds to nearest: 10.5 becomes 11.
  f.setPixelSize(static_cast<int>(size + 0.5));
  f.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
  return f;
}

QString text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QLabel* label(QWidget* parent, const QString& text, QRect frame, double size, QColor colour, bool semibold) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(frame);
  l->setFont(font(size, semibold));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  return l;
}

Key::Key(const QString& title, QWidget* parent, QRect frame) : QPushButton(title, parent), tint_(ink()) {
  setGeometry(frame);
  // A click must not take the keyboard from the search field, where typing and the arrow keys are
  // handled.
  setFocusPolicy(Qt::NoFocus);
  // Buttons in a QDialog are auto-default otherwise, and Return could press one.
  setAutoDefault(false);
  setAccessibleName(title);
}

void Key::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1-pixel edge on whole pixels, so straight sides stay sharp.
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(bounds, 3, 3);
  // The lighter end sits at the bottom unless pressed.
  QLinearGradient gradient(bounds.bottomLeft(), bounds.topLeft());
  const bool down = isDown();
  gradient.setColorAt(0, grey(down ? 0.16 : 0.25));
  gradient.setColorAt(1, grey(down ? 0.20 : 0.18));
  p.fillPath(path, gradient);
  p.setPen(QPen(grey(0.33), 1));
  p.drawPath(path);
  p.setFont(ui::font(11, true));
  p.setPen(isEnabled() ? tint_ : dim());
  p.drawText(rect(), Qt::AlignCenter, this->text());
}

// The numbers repeat the colour functions in 8 bits: 0.065 is about 17, 0.87 about 222. Change
// both together.
QString listStyle() {
  return QStringLiteral(
      "QListWidget { background: rgb(17,17,17); border: none; outline: none; color: rgb(222,222,222); }"
      "QListWidget::item { border-radius: 3px; margin: 1px 2px; }"
      "QListWidget::item:selected { background: rgba(77,224,217,31); color: rgb(77,224,217); }"
      "QScrollBar:vertical { background: rgb(17,17,17); width: 8px; }"
      "QScrollBar::handle:vertical { background: rgb(70,70,70); border-radius: 4px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }");
}

}  // namespace orvelune::plugin::ui

// The panels' look: colours, the Archivo faces and the flat keys.
#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <string>

class QLabel;
class QWidget;

namespace orvelune::plugin::ui {

QColor ink();
QColor dim();
QColor cyan();
QColor smoke();
QColor faceplate();

// Registers the Archivo faces found in `resources`, once per process.
void registerFonts(const std::string& resources);
QFont font(double size, bool semibold);
QString text(const std::string& utf8);

// A read-only label; frames are in the panel's own coordinates, top left.
QLabel* label(QWidget* parent, const QString& text, QRect frame, double size, QColor colour, bool semibold = false);

// A flat key: a gradient face, a grey edge and a centred title in the
// tint (dim when disabled).
class Key : public QPushButton {
 public:
  Key(const QString& title, QWidget* parent, QRect frame);
  void setTint(QColor tint) {
    tint_ = tint;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor tint_;
};

// Rows of lists: a cyan wash under the selected one.
QString listStyle();

}  // namespace orvelune::plugin::ui

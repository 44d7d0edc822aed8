// The surfaces deck screens are built from: the brushed or matte faceplate,
// the recessed inset panel, the smoked-glass display window, the printed box
// with its title on the outline, the section header row and the engraved
// groove. Each reads the finish when it renders (set()); the containers paint
// their decoration under the caller's children, whose layout the caller
// sets (with zero margins: the container's padding is its contents margins).
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "ov_ui/deck/drawn_finish.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"

namespace ov_ui::deck {
class DeckText;
}

namespace ov_ui::deck::surfaces {

class Faceplate : public QWidget, public DrawnFinish {
 public:
  Finish drawn_finish() const override { return finish_; }
  void take_finish() override { set(hole_); }
  explicit Faceplate(QWidget* parent = nullptr);
  // The render. Where `hole` yields a rectangle (window coordinates, read at
  // paint time) the faceplate is not painted.
  void set(paint::HoleSource hole = {});

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Finish finish_ = Finish::Silver;
  paint::HoleSource hole_;
  paint::FaceCache face_;
};

// Pressed into the plate: a filled rounded rectangle, dark rim on top and
// light below.
class InsetPanel : public QWidget, public DrawnFinish {
 public:
  Finish drawn_finish() const override { return finish_; }
  void take_finish() override { set(props_); }
  struct Props {
    float radius = 5;
    bool operator==(const Props&) const = default;
  };
  explicit InsetPanel(QWidget* parent = nullptr);
  explicit InsetPanel(Props props, QWidget* parent = nullptr);
  void set(Props props);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  Finish finish_ = Finish::Silver;
  paint::FaceCache face_;
};

// A dark display window with an inner edge, a reflection on its upper half
// and a lip around it. The lip lies outside the glass, in a margin of
// kLipMargin px on every side that the widget's size includes; the glass is
// the rest. With `frame_only` only the lip is painted, so what lies behind
// the glass (the preview) shows through a bezel. Give it a deck font with
// deck_font(); its text children inherit it.
class SmokedGlass : public QWidget, public DrawnFinish {
 public:
  Finish drawn_finish() const override { return finish_; }
  void take_finish() override { set(props_); }
  static constexpr int kLipMargin = 2;
  struct Props {
    float radius = 0;
    bool frame_only = false;
    bool operator==(const Props&) const = default;
  };
  explicit SmokedGlass(QWidget* parent = nullptr);
  explicit SmokedGlass(Props props, QWidget* parent = nullptr);
  void set(Props props);
  // The glass, inside the lip margin.
  QRectF glass_rect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  Finish finish_ = Finish::Silver;
  paint::FaceCache face_;
};

// A silk-screened outline with its title, in capitals, on a plate that
// straddles the top edge. The plate's upper half lies inside the widget:
// the outline starts kTitleOverhang px below its top.
class PrintedBox : public QWidget, public DrawnFinish {
 public:
  Finish drawn_finish() const override { return finish_; }
  void take_finish() override { set(props_); }
  static constexpr int kTitleOverhang = 6;
  struct Props {
    QString title;
    std::optional<QString> note;
    bool operator==(const Props&) const = default;
  };
  explicit PrintedBox(Props props, QWidget* parent = nullptr);
  void set(Props props);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  class TitlePlate;
  Props props_;
  Finish finish_ = Finish::Silver;
  TitlePlate* plate_ = nullptr;
  paint::FaceCache face_;
};

// A row: the title in capitals, a rule taking the remaining width (down to
// nothing) and an optional note.
class SectionHeader : public QWidget {
 public:
  struct Props {
    std::optional<QString> note;
    QString title;
    bool lit = false;
    bool on_faceplate = true;
    bool operator==(const Props&) const = default;
  };
  struct Colors {
    QColor title;
    QColor rule;
    QColor note;
  };
  // On glass the finish does not matter; lit titles glow cyan.
  static Colors colors(const Props& props, Finish finish);

  explicit SectionHeader(Props props, QWidget* parent = nullptr);
  void set(Props props);

 private:
  class Rule;
  DeckText* title_;
  Rule* rule_;
  DeckText* note_;
};

// An engraved line, 2 px across: dark then light.
class Groove : public QWidget, public DrawnFinish {
 public:
  Finish drawn_finish() const override { return finish_; }
  void take_finish() override { set(props_); }
  struct Props {
    bool vertical = false;
    bool operator==(const Props&) const = default;
  };
  explicit Groove(QWidget* parent = nullptr);
  explicit Groove(Props props, QWidget* parent = nullptr);
  void set(Props props);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  Finish finish_ = Finish::Silver;
};

}  // namespace ov_ui::deck::surfaces

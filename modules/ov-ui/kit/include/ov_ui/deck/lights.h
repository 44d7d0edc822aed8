// Status the way hardware shows it: round LEDs, amber and green lamps, cyan
// vacuum-fluorescent text and small glass readouts. Each reads the finish
// when it renders (set()).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/surfaces.h"

class QGraphicsDropShadowEffect;

namespace ov_ui::deck::lights {

// A round LED `size` px across. On (lit and level above 0.02) it shows its
// colour and a glow that reaches past its edge.
class Led : public QWidget {
 public:
  struct Props {
    QColor color;
    float level = 0;  // 0..1
    float size = 8;   // diameter, px
    bool lit = false;
    bool operator==(const Props&) const = default;
  };
  // What a Led shows for its props and the finish.
  struct Look {
    bool on = false;
    QColor fill;
    QColor glow;     // transparent when off
    float blur = 0;  // glow blur radius, px
  };
  static Look look(const Props& props, Finish finish);

  explicit Led(QWidget* parent = nullptr);
  explicit Led(Props props, QWidget* parent = nullptr);
  void set(Props props);
  const Props& props() const { return props_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
  Finish finish_ = Finish::Silver;
  QGraphicsDropShadowEffect* glow_;
  paint::FaceCache face_;
};

// An indicator lamp: a Led at full level, green (always on) or amber
// (following `lit`).
class Lamp : public Led {
 public:
  struct Props {
    float size = 8;
    bool lit = false;
    bool green = false;
    bool operator==(const Props&) const = default;
  };
  static Led::Props led(const Props& props);

  explicit Lamp(Props props, QWidget* parent = nullptr);
  void set(Props props);
};

// Cyan display text in the condensed faces; it glows when lit and stays
// faintly visible when not.
class VfdText : public DeckText {
 public:
  struct Props {
    QString text;
    float size = 11;  // font size, px
    float min_scale = 1;
    std::uint16_t weight = 600;
    bool lit = false;
    bool unlit_visible = false;
    bool operator==(const Props&) const = default;
  };
  static DeckText::Props deck_text(const Props& props);

  explicit VfdText(Props props, QWidget* parent = nullptr);
  void set(Props props);
};

// A small glass readout, 17 px high (plus the glass's lip margin), holding
// one line of display text.
class TextReadout : public surfaces::SmokedGlass {
 public:
  struct Props {
    std::optional<float> fixed_width;  // px; else as wide as offered
    QString text;
    bool lit = false;
    bool uppercase = false;
    bool operator==(const Props&) const = default;
  };
  explicit TextReadout(Props props, QWidget* parent = nullptr);
  void set(Props props);

 private:
  VfdText* text_;
};

}  // namespace ov_ui::deck::lights

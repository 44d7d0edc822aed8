// The fitting rules as widgets: deck text that cuts itself to the width it
// is given, and the row that shows the first of several arrangements that
// fits.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "ov_ui/deck/deck_text.h"

namespace ov_views::shell::monitor::fitting {

// Cut at its end (`tail_text`, its width counted at `scale`: an upper-case
// display line may overrun a little) or in its middle (`middle_name`).
class FittedText : public ov_ui::deck::DeckText {
 public:
  enum class Cut { Tail, Middle };
  explicit FittedText(Cut cut, QWidget* parent = nullptr);
  void set_text(Props props, float scale = 1);
  const QString& whole() const { return whole_; }
  // Asks a row for no more than this, however long the text: a long message
  // is cut where the row ends rather than pushing its neighbours out.
  void set_most_asked(int width);
  // The whole text's width (or the most it asks); nothing at least, so a row
  // can shrink it away.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void cut();

  Cut cut_;
  QString whole_;
  float scale_ = 1;
  int most_asked_ = QWIDGETSIZE_MAX;
  Props props_;
  bool has_text_ = false;
};

// Shows the first of its arrangements, widest first, whose natural width
// fits; when none does, the last, at least as wide as it must be and centred.
class HorizontalFit : public QWidget {
 public:
  explicit HorizontalFit(QWidget* parent = nullptr);
  // Takes the arrangements as children, in order.
  void set_alternatives(std::vector<QWidget*> alternatives);
  // Picks again after the arrangements changed.
  void refit();
  QWidget* chosen() const { return chosen_; }
  // Told each arrangement picked, after it shows.
  void on_chosen(std::function<void(QWidget*)> chosen) { on_chosen_ = std::move(chosen); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<QWidget*> alternatives_;
  QWidget* chosen_ = nullptr;
  std::function<void(QWidget*)> on_chosen_;
};

}  // namespace ov_views::shell::monitor::fitting

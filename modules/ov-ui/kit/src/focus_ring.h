// A key's focus ring lies 2 px outside the key, where the rows and help
// wrappers around keys would clip it: it is drawn by a widget of the key's
// window, right above the window's child that holds the key (so below the
// overlays and sheets laid over it, above them for a key on one), and
// follows the key while it shows.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace ov_ui::deck::keys {

class FocusRing final : public QObject {
 public:
  explicit FocusRing(QWidget& key);
  ~FocusRing() override;

  // The ring's corner radius is `radius` + 2; it shows while `wanted`
  // answers true, asked again as the key's focus and the window's last
  // input change.
  void set(double radius, std::function<bool()> wanted);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void place();
  void watch_ancestors(bool on);

  QWidget& key_;
  std::function<bool()> wanted_;
  QPointer<QWidget> window_;  // whose last input is watched
  QPointer<QWidget> ring_;
  std::vector<QPointer<QWidget>> watched_;
  double radius_ = 3;
  bool shown_ = false;
};

}  // namespace ov_ui::deck::keys

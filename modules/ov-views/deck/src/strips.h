// The strips above and below the picture of the main window: where the
// picture comes from with the sidebar and compare keys, and what the
// preview shows with the hold-for-original and fit keys and the messages.
// Each is built in arrangements of falling width; the widest that fits shows.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "ov_ui/deck/key_shell.h"
#include "ov_ui/update.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell {

namespace monitor::fitting {
class HorizontalFit;
}

struct SourceStripProps {
  QString source_name;               // the media file's name in capitals, or "NO INPUT"
  std::optional<QString> live_name;  // while a live source runs
  long latency_ms = 0;               // the typical latency, rounded
  QString latency_help;
  bool looks_shown = true;
  bool flip = false;
  bool mirror = false;
  bool split = false;
  bool b_held = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool dark = false;
  std::function<void()> toggle_looks;
  std::function<void()> flip_live;
  std::function<void()> mirror_live;
  std::function<void()> toggle_split;
  std::function<void()> hold_b;  // clears B when the strip showed it held
  ov_ui::deck::keys::FeedbackHandler feedback;
};

struct StatusStripProps {
  QString mode_word;
  bool has_picture = false;
  bool shows_original = false;
  double zoom = 1;
  QString message;
  bool problem = false;  // the message is a problem text
  std::function<void()> fit;
  ov_ui::deck::keys::FeedbackHandler feedback;
};

class SourceStrip : public QWidget {
 public:
  explicit SourceStrip(QWidget* parent = nullptr);
  void set(const SourceStripProps& props);

 private:
  class Row;
  Row* rows_[2];
  monitor::fitting::HorizontalFit* fit_;
};

class StatusStrip : public QWidget {
 public:
  // The original key shows the picture without the look through the model
  // host.
  StatusStrip(model_host::ModelHost& model_host, QWidget* parent = nullptr);
  void set(const StatusStripProps& props);
  // The deck's status lamps, output lamps and engine readouts, each shown
  // in the arrangements that have room for it; none leaves its place empty.
  void set_views(QWidget* lamps, QWidget* output_lamps, QWidget* readouts);

 private:
  class Row;
  class Slot;
  void fit_readouts();
  Row* rows_[5];
  monitor::fitting::HorizontalFit* fit_;
  QPointer<QWidget> readouts_;
  int readouts_width_ = -1;
  ov_ui::Subscription subscription_;
};

}  // namespace ov_views::shell

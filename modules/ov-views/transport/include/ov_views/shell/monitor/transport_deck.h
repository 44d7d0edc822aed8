// The transport strip "monitor/transport": five keys and the clock readouts.
// Both views read the model through the model host at every render; a scrub
// is the one gesture they keep.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/deck_parts.h"

namespace ov_model {
struct Intent;
}
namespace ov_ui::deck::keys {
class Key;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::monitor::transport {

class Counter;
class ScrubBar;

class ClockReadouts : public QWidget {
 public:
  explicit ClockReadouts(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent = nullptr);
  ~ClockReadouts() override;

  // Seeks to the time under a pointer at window x.
  void scrub(double window_x);
  void begin_scrub(double window_x);
  void end_scrub();
  // The whole gesture at once, to `seconds`.
  void scrub_to(double seconds);
  bool scrubbing() const { return scrubbing_; }
  // The bar's bounds in window coordinates as last painted.
  const std::optional<QRectF>& scrub_bounds() const { return *scrub_bounds_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void place();
  void send(ov_model::Intent intent);

  std::shared_ptr<model_host::ModelHost> model_host_;
  ov_ui::Subscription subscription_;
  QPointer<QWidget> watched_window_;
  std::shared_ptr<std::optional<QRectF>> scrub_bounds_ = std::make_shared<std::optional<QRectF>>();
  bool scrubbing_ = false;
  double duration_ = 0;
  Counter* time_;
  ScrubBar* bar_;
  Counter* duration_readout_;
  ov_ui::Task next_frame_;
  ov_ui::RenderRequest render_request_;
};

class TransportDeck : public QWidget, public DeckPart {
 public:
  explicit TransportDeck(std::shared_ptr<model_host::ModelHost> model_host, QWidget* parent = nullptr);
  ~TransportDeck() override;

  void finish_interactions() override;
  ClockReadouts& clock_readouts() const { return *readouts_; }

 private:
  void render();

  std::shared_ptr<model_host::ModelHost> model_host_;
  ov_ui::Subscription subscription_;
  std::array<ov_ui::deck::keys::Key*, 5> keys_{};
  ClockReadouts* readouts_;
  ov_ui::RenderRequest render_request_;
};

}  // namespace ov_views::shell::monitor::transport

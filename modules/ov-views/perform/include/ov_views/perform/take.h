// Takes: the record key that starts and stops them (with the popover that
// says what will be captured), and the review of a finished take that is
// held apart from the set until it is used or discarded.
#pragma once
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/question.h"
#include "ov_ui/update.h"

namespace ov_model::model {
class Model;
}
namespace ov_ui {
class ElementScope;
}
namespace ov_ui::deck::keys {
class Key;
}
namespace ov_views::model_host {
class ModalClaim;
class ModelHost;
}

namespace ov_views::shell::perform::take {

// A take recorded now could be replayed as the set: no live picture, no live
// sound, and a movie or song file to follow.
bool editable_take(const ov_model::model::Model& model);
// "1:05.250".
std::string take_time(double seconds);
// "RECORDED SET · 3 LOOK CHANGES", "CONTROL EVENTS · 1 LOOK CHANGE".
std::string review_title(std::size_t changes, bool reviewable);
// "0:00.000 – 1:05.250 · look changes and moves".
std::string span_line(double start, double end, bool reviewable, bool set_has_content);

// "perform/record-control".
class RecordControl final : public QWidget {
 public:
  enum class View : std::uint8_t { Options, Replace };
  explicit RecordControl(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  ~RecordControl() override;
  void render();

  void press();
  void start();  // the options' start key
  void replace();
  void record_processed_output();
  void close();
  const std::optional<View>& view() const { return view_; }

 private:
  std::shared_ptr<model_host::ModelHost> host_;
  ov_ui::deck::keys::Key* key_;
  std::optional<QRectF> anchor_;
  std::optional<View> view_;
  bool take_when_drawn_ = false;
  ov_ui::Question question_;  // while the replace view asks
  // While the question stands the agent, OSC and MIDI answer busy; this
  // window goes on taking the answer.
  std::unique_ptr<model_host::ModalClaim> claim_;
  std::unique_ptr<ov_ui::ElementScope> overlay_;
  ov_ui::RenderRequest render_request_;
  ov_ui::Subscription subscription_;
};

// "perform/recorded-review".
class RecordedReview final : public QWidget {
 public:
  explicit RecordedReview(std::shared_ptr<model_host::ModelHost> host, QWidget* parent = nullptr);
  ~RecordedReview() override;
  void render();

  void open_confirmation(QPointF at);  // window position
  void close_confirmation();
  bool confirmation_open() const { return confirmation_.has_value(); }

 private:
  struct Parts;
  std::shared_ptr<model_host::ModelHost> host_;
  std::unique_ptr<Parts> parts_;
  std::optional<QRectF> confirmation_;
  ov_ui::Question question_;  // while the confirmation asks
  std::unique_ptr<model_host::ModalClaim> claim_;  // as the replace view's
  ov_ui::RenderRequest render_request_;
  ov_ui::Subscription subscription_;
};

}  // namespace ov_views::shell::perform::take

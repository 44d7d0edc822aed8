// The model host's modal slot held for one question the program asks, on a
// sheet or in a box of its own: while it is up, the agent server, OSC and
// MIDI answer busy and the views behind it stand still. Every prompt that
// must be answered holds one for as long as it shows.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace ov_views::model_host {

class ModelHost;

class ModalClaim {
 public:
  // Takes the slot for a prompt over `window`. Holds nothing when another
  // dialog has it or the host has shut down. The slot goes back with the
  // window, should it be destroyed first.
  ModalClaim(const std::shared_ptr<ModelHost>& host, QWidget* window);
  ~ModalClaim();
  ModalClaim(const ModalClaim&) = delete;
  ModalClaim& operator=(const ModalClaim&) = delete;

  bool held() const { return owner_ != nullptr; }
  // Gives the slot back, before the answer is acted on; then does nothing.
  void release();

 private:
  std::weak_ptr<ModelHost> host_;
  // Stands for this prompt in the slot: another claim for the same window
  // is never given back by this one.
  QPointer<QWidget> owner_;
};

}  // namespace ov_views::model_host

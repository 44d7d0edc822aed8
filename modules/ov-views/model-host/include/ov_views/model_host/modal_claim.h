// The model host's modal slot held for one question the program asks, on a
// sheet, in a box of its own or in place in a window: while it is up, the
// agent server, OSC and MIDI answer busy and the views behind it stand
// still. Every prompt that must be answered holds one for as long as it
// shows.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "ov_views/model_host/model_event.h"

namespace ov_views::model_host {

class ModelHost;

class ModalClaim {
 public:
  // Takes the slot for a prompt over `window`. Holds nothing when another
  // prompt has it or the host has shut down. A prompt asked in place (a
  // rename, a confirmation) claims the window itself, which goes on taking
  // the answer while every other window is blocked. The slot goes back with
  // the window, should it be closed or destroyed first.
  ModalClaim(const std::shared_ptr<ModelHost>& host, QWidget* window, ModalKind kind = modal::Dialog{});
  ~ModalClaim();
  ModalClaim(const ModalClaim&) = delete;
  ModalClaim& operator=(const ModalClaim&) = delete;

  bool held() const { return owner_ != nullptr; }
  // Whether the slot is still this claim's: another owner may have emptied
  // it since.
  bool owns() const;
  // Gives the slot back, before the answer is acted on; then does nothing.
  void release();

 private:
  std::weak_ptr<ModelHost> host_;
  ModalKind kind_;
  // Stands for this prompt in the slot: a hidden widget of its own for a
  // dialog, so that another claim for the same window is never given back
  // by this one; the window for a prompt asked in place.
  QPointer<QWidget> owner_;
  bool own_owner_ = false;
};

}  // namespace ov_views::model_host

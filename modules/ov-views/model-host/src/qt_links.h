// The host's ties to the toolkit: windows that close (hidden for good or
// destroyed) and the application quitting.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

struct ModelHost::QtLinks final : QObject {
  explicit QtLinks(ModelHost& host);
  ~QtLinks() override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  // Follows the modal window, also when it is deleted without closing.
  void hold_modal(QWidget* window);
  QWidget* modal_window() const { return modal_.data(); }

 private:
  ModelHost& host_;
  QPointer<QWidget> modal_;
  QMetaObject::Connection modal_destroyed_;
};

}  // namespace ov_views::model_host

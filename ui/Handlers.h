// Event handlers must not let a failure into Qt's event loop: the error box
// shows it and the program goes on.
#pragma once

#include <exception>

#include "ui/Dialogs.h"

namespace pelavoro {

template <typename Handler>
void RunHandler(MessagePresenter& presenter, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& failure) {
    presenter.ShowError(failure.what());
  }
}

}  // namespace pelavoro

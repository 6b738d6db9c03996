// Event handlers must not let a failure into the window's event loop: the
// error box shows it and the program goes on.
#pragma once

#include <exception>

#include "flow/FrontEnd.h"
#include "settings/IniFile.h"

namespace pelavoro {

template <typename Handler>
void RunHandler(MessagePresenter& presenter, Handler&& handler) {
  try {
    handler();
  } catch (const SettingsWriteError& refused) {
    // Why the system refused it, one click away.
    presenter.ShowError(refused.what(), refused.Reason());
  } catch (const std::exception& failure) {
    presenter.ShowError(failure.what());
  }
}

}  // namespace pelavoro

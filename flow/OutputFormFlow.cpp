/*
 * The save comes before the close, so its exception skips CloseDialog.
 */
#include "flow/OutputFormFlow.h"

#include "flow/Handlers.h"

namespace pelavoro {

void OutputFormFlow::OKBtnClick() {
  RunHandler(presenter_, [this] {
    settings_.SaveOutputSettings(view_.ChosenForm());
    view_.CloseDialog();
  });
}

}  // namespace pelavoro

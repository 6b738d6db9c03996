// Controls placed as the designed dialogs place them: a name to find them
// by and a fixed position and size.
#pragma once

#include <QString>

namespace pelavoro {

template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

}  // namespace pelavoro

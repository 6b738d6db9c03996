// Controls placed as the designed dialogs place them: a name to find them
// by and a fixed position and size.
#pragma once

#include <QString>

#include "flow/WindowDesign.h"

namespace pelavoro {

// The design's text as Qt shows it ("&&" stays: buttons and menus read it).
inline QString DesignText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A control made with its designed text, named and placed as designed.
template <typename Control, typename Parent>
Control* Make(Parent* parent, const ControlDesign& design) {
  auto* control = new Control(DesignText(design.text), parent);
  control->setObjectName(QString::fromLatin1(design.name));
  control->setGeometry(design.left, design.top, design.width, design.height);
  return control;
}

template <typename Control>
Control* Place(Control* control, const ControlDesign& design) {
  control->setObjectName(QString::fromLatin1(design.name));
  control->setGeometry(design.left, design.top, design.width, design.height);
  return control;
}

}  // namespace pelavoro

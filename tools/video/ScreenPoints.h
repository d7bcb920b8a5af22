// Small helpers of the instruction recorder: screen positions of controls, walking the control tree, and
// wide text as UTF-8 for messages and typing.
#pragma once

#include "gui/IMControl.h"
#include "platform/Win32Types.h"

#include <functional>
#include <string>

std::string Utf8(const std::wstring& text);
// Visits a control and everything inside it, depth first in drawing order.
void Walk(IMControl* control, const std::function<void(IMControl*)>& visit);
// Screen position of a point given in the space of `parentOf`'s children.
POINT Screen(IMControl* parentOf, int x, int y);
// Screen position of a control's centre; throws when the control is missing.
POINT Centre(IMControl* control);
// Aims a little below and to the right of a point, where the arrow's tip sits on the thing, not its edge.
POINT On(POINT p);

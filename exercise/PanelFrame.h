// The look the results screen's small panels share: the background over the whole panel, a caption at
// its top and a one-pixel frame round it.
#pragma once

#include "gui/IMDialogBase.h"

#include <string>

// Gives `panel` its rectangle, its background, its caption (none when empty) and its frame, which is drawn
// above anything the panel's parts may paint over its edges.
void DressPanel(IMDialogBase<IMEmptyView>* panel, const RECT& rect, const std::wstring& caption = L"");

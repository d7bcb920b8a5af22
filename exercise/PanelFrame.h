// The look the results screen's small panels share: the background over the whole panel and a one-pixel
// frame round it.
#pragma once

#include "gui/IMDialogBase.h"

// Gives `panel` its rectangle, its background and its frame.
void DressPanel(IMDialogBase<IMEmptyView>* panel, const RECT& rect);

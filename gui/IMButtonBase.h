// A picture button: one texture per look (normal, disabled, pointer over, pressed), following the
// control's flags as the pointer and buttons change them.
#pragma once

#include "gui/IMStateView.h"
#include "gui/IMViewControl.h"

template <class V>
class IMButtonBase;

template <>
class IMButtonBase<IMStateView> : public IMViewControl<IMStateView> {
public:
    IMButtonBase(IMDialogBase<IMEmptyView>* parent, int layer);

    void Disable() override;
    void Enable() override;
    // Showing refreshes the look: the pointer or the buttons may have changed while it was hidden.
    void Show() override;
    virtual long UpdateLook();
};

using IMButton = IMButtonBase<IMStateView>;

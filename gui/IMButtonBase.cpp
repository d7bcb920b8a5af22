// The look is recomputed from the flags on every pointer, button and enable change.
#include "gui/IMButtonBase.h"

#include <boost/bind/bind.hpp>

// Chooses a button's texture from its flags in UpdateLook, run by the signals connected here.
// IMControl raises the disabled, enabled and shown signals before it changes the flag, so the
// overrides call UpdateLook again after the base call.
IMButtonBase<IMStateView>::IMButtonBase(IMDialogBase<IMEmptyView>* parent_, int layer)
    : IMViewControl<IMStateView>(parent_, layer)
{
    auto look = [this] { return boost::bind(&IMButtonBase::UpdateLook, this); };
    ConnectMouseButton(look());
    ConnectMouseEnter(look());
    ConnectMouseLeave(look());
    ConnectDisabled(look());
    ConnectEnabled(look());
    ConnectHidden(look());
    ConnectShown(look());
}

long IMButtonBase<IMStateView>::UpdateLook()
{
    if (hidden)
        return 0;
    // Disabled outranks the pointer, and a held button counts only under the pointer: held but not
    // over gives 0, held and over gives 4.
    const int next = !enabled ? 1 : !mouseOver ? 0 : !buttonDown ? 3 : 4;
    if (next != state) {
        SetTexture(stateTextures[next]);
        state = next;
    }
    return 0;
}

void IMButtonBase<IMStateView>::Disable()
{
    IMViewControl<IMStateView>::Disable();
    UpdateLook();
}

void IMButtonBase<IMStateView>::Enable()
{
    IMViewControl<IMStateView>::Enable();
    UpdateLook();
}

void IMButtonBase<IMStateView>::Show()
{
    IMViewControl<IMStateView>::Show();
    UpdateLook();
}

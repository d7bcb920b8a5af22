// A control made without a container and handed to one later, as the file views do with the item
// controls the drive model makes for them.
#pragma once

#include "gui/IMDialogBase.h"

#include <cassert>

// Until it is attached the control belongs to nobody: it draws nothing, its changes reach no parent and
// whoever made it must delete it. AttachTo gives it a container once; from then on it is that
// container's child exactly as if it had been made there, and the container owns it.
template <class Base>
class IMParentless : public Base {
public:
    IMParentless() : Base(nullptr, 0) {}

    void AttachTo(IMDialogBase<IMEmptyView>* container, int layer)
    {
        assert(container != nullptr);
        assert(this->parent == nullptr && "a control is attached to one container only");
        this->parent = container;
        container->Attach(this, layer);
    }
};

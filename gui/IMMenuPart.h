// A picture or label made without a parent that joins a container later, once; menu items make their
// rows this way so that an item can exist before the menu that will own it.
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"

#include <cassert>

template <class V>
class IMMenuPart : public IMStaticPictureBase<V> {
public:
    IMMenuPart() : IMStaticPictureBase<V>(nullptr, 0) {}

    // From now on `container` owns the part, draws it and routes to it, as if it had been made there.
    void AttachTo(IMDialogBase<IMEmptyView>* container, int layer)
    {
        assert(container && !this->parent);
        this->parent = container;
        container->Attach(this, layer);
    }
};

// Pictures and labels: view controls that add nothing but a name; they hit-test, signal and click
// like any control.
#pragma once

#include "gui/IMViewControl.h"

template <class V>
class IMStaticPictureBase : public IMViewControl<V> {
public:
    IMStaticPictureBase(IMDialogBase<IMEmptyView>* parent, int layer) : IMViewControl<V>(parent, layer) {}
};

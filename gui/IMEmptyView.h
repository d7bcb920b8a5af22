// A view that draws nothing: the look of containers and input-only controls.
#pragma once

#include "gui/IMView.h"

class IMEmptyView : public IMView {
public:
    void Draw() override { dirty = false; }
};

// A scope that clips drawing to a rectangle and moves the drawing origin to its corner, restoring both
// when it ends, so that a container's children and a text's glyphs draw in their own coordinates.
#pragma once

#include "platform/render/RenderDevice.h"

class ClipScope {
public:
    // `rect` is in the current drawing coordinates; the clip is its screen rectangle cut by the current
    // viewport. Without an engine or a device the clip is empty.
    explicit ClipScope(const RECT& rect);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

    // Nothing of the rectangle can show: nothing was changed, and callers skip their drawing.
    bool IsEmpty() const { return !applied; }
    // The clip in screen coordinates.
    const RECT& Clip() const { return clip; }

private:
    IDirect3DDevice9* device = nullptr;
    bool applied = false;
    RECT clip{0, 0, 0, 0};
    D3DVIEWPORT9 savedViewport;
    POINT savedOrigin;
};

// Positions on screen and text conversions for aiming the recorded demonstration at the program's controls.
#include "tools/video/ScreenPoints.h"

#include "gui/IMDialogBase.h"
#include "gui/IMEmptyView.h"

#include <stdexcept>

// Turns rectangles held in a parent's space into screen positions by climbing the ancestors, and
// visits the control tree by recursion. Centre takes a control's midpoint and passes it to Screen
// together with the control's parent, whose space the rectangle is in. Utf8 encodes each wide
// character separately.
std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        const auto u = static_cast<unsigned>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            // Two bytes: U+0424 gives 0xD0 and then 0xA4.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

void Walk(IMControl* control, const std::function<void(IMControl*)>& visit)
{
    visit(control);
    // A control of another type has no children to visit here and ends its branch.
    if (auto* container = dynamic_cast<IMDialogBase<IMEmptyView>*>(control))
        for (IMControl* child : container->Children())
            Walk(child, visit);
}

POINT Screen(IMControl* parentOf, int x, int y)
{
    // Stops at the control without a parent, whose own offset is not added; a null `parentOf`
    // leaves the point unchanged.
    for (IMControl* c = parentOf; c && c->GetParent(); c = c->GetParent()) {
        const RECT r = c->GetRect();
        x += r.left;
        y += r.top;
    }
    return POINT{x, y};
}

POINT Centre(IMControl* control)
{
    if (!control)
        throw std::runtime_error("a control the demonstration aims at is missing");
    const RECT r = control->GetRect();
    return Screen(control->GetParent(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

POINT On(POINT p)
{
    return POINT{p.x + 2, p.y + 4};
}

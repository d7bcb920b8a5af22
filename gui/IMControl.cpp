// Behaviour every control shares: flag changes with their signals, click detection, key signals.
#include "gui/IMControl.h"

#include "graphics/IMResourceManager.h"
#include "gui/IMDialogBase.h"
#include "gui/IMRootControl.h"

#include <cassert>

// Turns calls and window messages into flag changes and signals, re-addressing most events so that
// handlers see this control as the sender. Input updates mouseOver and buttonDown before their
// signals go out, while Disable, Enable, Hide and Show signal first and change the flag
// afterwards. Closing runs from Close through OnClose to Destroy, which ends with the parent
// detaching the control. The constructor attaches to the parent before any derived part exists, so
// virtual calls made during Attach cannot reach derived overrides.
IMControl::IMControl(IMDialogBase<IMEmptyView>* parent_, int layer) : parent(parent_)
{
    if (parent)
        parent->Attach(this, layer);
}

IMControl::~IMControl() = default;

// For a control built with a null parent; the parent is set before Attach, as in the constructor,
// so the container sees a control that already points to it.
void IMControl::AttachTo(IMDialogBase<IMEmptyView>* container, int layer)
{
    assert(container != nullptr);
    assert(parent == nullptr && "a control is attached to one container only");
    parent = container;
    container->Attach(this, layer);
}

IMRootControl* IMControl::Root()
{
    IMControl* top = this;
    while (top->parent)
        top = top->parent;
    return dynamic_cast<IMRootControl*>(top);
}

void IMControl::SetFocus(bool on)
{
    // The focused flag is not touched here: OnFocusGained and OnFocusLost set it, so an override
    // that skips the base version leaves it unchanged.
    if (!focusable || on == focused)
        return;
    const IMEvent e(this, on ? EV_FOCUS_GAINED : EV_FOCUS_LOST);
    if (on)
        OnFocusGained(e);
    else
        OnFocusLost(e);
}

void IMControl::Disable()
{
    // Handlers still read enabled as true here; code that needs the new value must run after this
    // method returns.
    sigDisabled(IMEvent(this, EV_GENERIC));
    enabled = false;
}

void IMControl::Enable()
{
    sigEnabled(IMEvent(this, EV_GENERIC));
    enabled = true;
}

void IMControl::Hide()
{
    sigHidden(IMEvent(this, EV_GENERIC));
    hidden = true;
}

void IMControl::Show()
{
    sigShown(IMEvent(this, EV_GENERIC));
    hidden = false;
}

long IMControl::Close()
{
    const IMEvent e(this, EV_CLOSE);
    // Handlers are told but cannot veto: their results are ignored and OnClose follows regardless.
    sigClosing(e);
    return OnClose(e);
}

void IMControl::Invalidate(bool dirty)
{
    if (!dirty)
        return;
    sigInvalidated(IMEvent(this, EV_GENERIC));
    // A change may put this control under a resting pointer or take it away, so hover is worked
    // out again from the parent's last known mouse position.
    if (parent)
        parent->UpdateHover(IMMouseEvent(this, WM_MOUSEMOVE, 0, parent->MouseX(), parent->MouseY()));
}

long IMControl::OnMouseMove(const IMMouseEvent& e)
{
    sigMouseMove(IMMouseEvent(this, e.type, e.wParam, e.x, e.y));
    return 0;
}

long IMControl::OnMouseButton(const IMMouseEvent& e)
{
    const auto message = static_cast<UINT>(e.type);
    // Tests buttonDown as the previous message left it, so it must come before the update below. A
    // left press with MK_LBUTTON sets the flag; the release then finds it set, raises
    // EV_CLICK_LEFT, and its wParam of 0 clears it.
    if (buttonDown && (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP)) {
        const int clickType = message == WM_LBUTTONUP   ? EV_CLICK_LEFT
                              : message == WM_RBUTTONUP ? EV_CLICK_RIGHT
                                                        : EV_CLICK_MIDDLE;
        if (enabled)
            sigClick(IMMouseEvent(this, clickType, e.wParam, e.x, e.y));
    }
    constexpr std::uint32_t buttons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    if (message == WM_MOUSEWHEEL) {
        // A wheel message carries its delta in the high word of wParam, so only the low word with
        // the key state is compared.
        const std::uint32_t low = e.wParam & 0xFFFF;
        buttonDown = low == MK_LBUTTON || low == MK_RBUTTON || low == MK_MBUTTON;
    } else {
        buttonDown = (e.wParam & buttons) != 0;
    }
    // A disabled control still tracks buttonDown above, so the flag is current when it is enabled
    // again; only the signals are held back.
    if (enabled) {
        const IMMouseEvent own(this, e.type, e.wParam, e.x, e.y);
        sigMouseButton(own);
        if (message == WM_LBUTTONDBLCLK)
            sigDoubleClick(own);
    }
    return 0;
}

long IMControl::OnClick(const IMMouseEvent& e)
{
    sigClick(e);
    return 0;
}

long IMControl::OnMouseEnter(const IMMouseEvent& e)
{
    mouseOver = true;
    sigMouseEnter(IMMouseEvent(this, e.type, e.wParam, e.x, e.y));
    return 0;
}

long IMControl::OnMouseLeave(const IMMouseEvent& e)
{
    mouseOver = false;
    sigMouseLeave(IMMouseEvent(this, e.type, e.wParam, e.x, e.y));
    return 0;
}

long IMControl::OnKeyboard(const IMKeyboardEvent& e)
{
    const IMKeyboardEvent own(this, e.type, e.wParam, e.lParam);
    const auto message = static_cast<UINT>(e.type);
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)
        sigKeyDown(own);
    else if (message == WM_KEYUP || message == WM_SYSKEYUP)
        sigKeyUp(own);
    // Raised for every keyboard message, after the more specific signal; a message such as WM_CHAR
    // reaches handlers only through this one.
    sigKey(own);
    return 0;
}

bool IMControl::PaintedArea(RECT& area) const
{
    // The area is written even when the result is false, so callers must check the result before
    // relying on it.
    area = paintedArea;
    return paintedAreaKnown;
}

long IMControl::OnPaint(const IMEvent&)
{
    // Kept in screen coordinates, so that what this control leaves behind when it moves or hides is known
    // without asking its containers where they were.
    paintedAreaKnown = PaintsInsideRect();
    paintedArea = RECT{0, 0, 0, 0};
    if (!hidden && g_engine) {
        // With the engine origin at (100, 200), a rectangle of {10, 10, 50, 30} is stored as {110,
        // 210, 150, 230}.
        const RECT r = GetRect();
        const POINT o = g_engine->Origin();
        paintedArea = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    }
    // Draw comes before sigPaint, so whatever a paint handler draws lands on top of the control.
    Draw();
    Invalidate(false);
    sigPaint(IMEvent(this, EV_PAINT));
    return 0;
}

long IMControl::OnUpdate(const IMEvent&)
{
    Tick();
    sigUpdate(IMEvent(this, EV_CLOSE));
    return 0;
}

long IMControl::OnClose(const IMEvent&)
{
    return Destroy();
}

long IMControl::OnFocusGained(const IMEvent&)
{
    if (focusable) {
        focused = true;
        sigFocusGained(IMEvent(this, EV_FOCUS_GAINED));
    }
    return 0;
}

long IMControl::OnFocusLost(const IMEvent&)
{
    if (focusable) {
        focused = false;
        sigFocusLost(IMEvent(this, EV_FOCUS_LOST));
    }
    return 0;
}

long IMControl::Destroy()
{
    // Focus signals stay connected: the parent tracks focus through them until it deletes this control.
    sigPaint.disconnect_all_slots();
    sigClosing.disconnect_all_slots();
    sigUpdate.disconnect_all_slots();
    sigDisabled.disconnect_all_slots();
    sigEnabled.disconnect_all_slots();
    sigHidden.disconnect_all_slots();
    sigShown.disconnect_all_slots();
    sigInvalidated.disconnect_all_slots();
    sigMouseMove.disconnect_all_slots();
    sigMouseButton.disconnect_all_slots();
    sigClick.disconnect_all_slots();
    sigMouseEnter.disconnect_all_slots();
    sigMouseLeave.disconnect_all_slots();
    sigDoubleClick.disconnect_all_slots();
    sigKey.disconnect_all_slots();
    sigKeyDown.disconnect_all_slots();
    sigKeyUp.disconnect_all_slots();
    // Detaching comes last because the parent may delete this control; nothing after it may touch
    // a member.
    if (parent)
        parent->Detach(this);
    return 0;
}

// Base of every control: routing flags, the nineteen signals application code connects to, and the
// virtual operations derived controls override.
#pragma once

#include "base/IMSignal.h"
#include "gui/IMEvent.h"

class IMEmptyView;
class IMRootControl;
template <class V>
class IMDialogBase;

class IMControl : public IMTrackable {
public:
    using EventSignal = IMSignal<long(const IMEvent&)>;
    using MouseSignal = IMSignal<long(const IMMouseEvent&)>;
    using KeySignal = IMSignal<long(const IMKeyboardEvent&)>;

    IMControl(IMDialogBase<IMEmptyView>* parent, int layer);
    IMControl(const IMControl&) = delete;
    IMControl& operator=(const IMControl&) = delete;

    // Virtual operations, in their fixed order.
    virtual ~IMControl();
    virtual void Hook() {}
    virtual void SetFocus(bool on);
    virtual void Disable();
    virtual void Enable();
    virtual void Hide();
    virtual void Show();
    virtual long Close();
    virtual void Invalidate(bool dirty);
    virtual bool IsDirty() = 0;
    virtual bool IsFocusable() { return focusable; }
    virtual void SetFocusable(bool on) { focusable = on; }
    virtual bool IsEnabled() { return enabled; }
    virtual bool IsHidden() { return hidden; }
    virtual bool IsMouseOver() { return mouseOver; }
    virtual bool IsButtonDown() { return buttonDown; }
    virtual bool IsFrozen() { return frozen; }
    virtual bool HasFocus() { return focused; }
    virtual bool HitTest(int x, int y) = 0;
    virtual long OnMouseMove(const IMMouseEvent& e);
    virtual long OnMouseButton(const IMMouseEvent& e);
    virtual long OnClick(const IMMouseEvent& e);
    virtual long OnMouseEnter(const IMMouseEvent& e);
    virtual long OnMouseLeave(const IMMouseEvent& e);
    virtual long OnKeyboard(const IMKeyboardEvent& e);
    virtual long OnPaint(const IMEvent& e);
    virtual long OnUpdate(const IMEvent& e);
    virtual long OnClose(const IMEvent& e);
    virtual long OnFocusGained(const IMEvent& e);
    virtual long OnFocusLost(const IMEvent& e);
    virtual bool SetRect(const RECT& r) = 0;
    virtual RECT GetRect() = 0;
    virtual long Destroy();
    virtual void Draw() = 0;
    virtual void Tick() {}
    // Whether everything this control draws lies inside GetRect(); only such a control's change can be
    // shown by drawing part of the screen again.
    virtual bool PaintsInsideRect() { return false; }

    // The screen rectangle this control covered when it was last painted, empty when it was hidden then;
    // false when it was never painted, or painted where it may have drawn outside its rectangle.
    bool PaintedArea(RECT& area) const;

    // Connections; keep the result to disconnect or block the handler later.
    IMConnection ConnectPaint(const EventSignal::slot_type& h) { return sigPaint.connect(h); }
    IMConnection ConnectClosing(const EventSignal::slot_type& h) { return sigClosing.connect(h); }
    IMConnection ConnectUpdate(const EventSignal::slot_type& h) { return sigUpdate.connect(h); }
    IMConnection ConnectDisabled(const EventSignal::slot_type& h) { return sigDisabled.connect(h); }
    IMConnection ConnectEnabled(const EventSignal::slot_type& h) { return sigEnabled.connect(h); }
    IMConnection ConnectHidden(const EventSignal::slot_type& h) { return sigHidden.connect(h); }
    IMConnection ConnectShown(const EventSignal::slot_type& h) { return sigShown.connect(h); }
    IMConnection ConnectInvalidated(const EventSignal::slot_type& h) { return sigInvalidated.connect(h); }
    IMConnection ConnectFocusGained(const EventSignal::slot_type& h) { return sigFocusGained.connect(h); }
    IMConnection ConnectFocusLost(const EventSignal::slot_type& h) { return sigFocusLost.connect(h); }
    IMConnection ConnectMouseMove(const MouseSignal::slot_type& h) { return sigMouseMove.connect(h); }
    IMConnection ConnectMouseButton(const MouseSignal::slot_type& h) { return sigMouseButton.connect(h); }
    IMConnection ConnectClick(const MouseSignal::slot_type& h) { return sigClick.connect(h); }
    IMConnection ConnectMouseEnter(const MouseSignal::slot_type& h) { return sigMouseEnter.connect(h); }
    IMConnection ConnectMouseLeave(const MouseSignal::slot_type& h) { return sigMouseLeave.connect(h); }
    IMConnection ConnectDoubleClick(const MouseSignal::slot_type& h) { return sigDoubleClick.connect(h); }
    IMConnection ConnectKey(const KeySignal::slot_type& h) { return sigKey.connect(h); }
    IMConnection ConnectKeyDown(const KeySignal::slot_type& h) { return sigKeyDown.connect(h); }
    IMConnection ConnectKeyUp(const KeySignal::slot_type& h) { return sigKeyUp.connect(h); }

    IMDialogBase<IMEmptyView>* GetParent() const { return parent; }
    // The root control at the top of this control's tree; null when the top is no root (a tree built
    // without a window, or a control not attached yet).
    IMRootControl* Root();
    // Hands a control made without a container to one, once; from then on it is that container's
    // child exactly as if it had been made there, and the container owns it.
    void AttachTo(IMDialogBase<IMEmptyView>* container, int layer);

protected:
    IMDialogBase<IMEmptyView>* parent;

    // Signals.
    EventSignal sigPaint;
    EventSignal sigClosing;
    EventSignal sigUpdate;
    EventSignal sigDisabled;
    EventSignal sigEnabled;
    EventSignal sigHidden;
    EventSignal sigShown;
    EventSignal sigInvalidated;
    EventSignal sigFocusGained;
    EventSignal sigFocusLost;
    MouseSignal sigMouseMove;
    MouseSignal sigMouseButton;
    MouseSignal sigClick;
    MouseSignal sigMouseEnter;
    MouseSignal sigMouseLeave;
    MouseSignal sigDoubleClick;
    KeySignal sigKey;
    KeySignal sigKeyDown;
    KeySignal sigKeyUp;

    // Flags.
    bool mouseOver = false;
    bool buttonDown = false;
    bool enabled = true;
    bool hidden = false;
    bool focused = false;
    bool frozen = false;   // nothing sets it; a frozen container would take no new children
    bool focusable = false;

private:
    RECT paintedArea{0, 0, 0, 0};
    bool paintedAreaKnown = false;
};

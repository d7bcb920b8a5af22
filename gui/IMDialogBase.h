// The container control: children by layer, hover and focus tracking, clipped painting, the update and
// close passes, and the deferred attach and delete that let handlers create and destroy controls freely.
#pragma once

#include "gui/IMEmptyView.h"
#include "gui/IMViewControl.h"

#include <map>
#include <string>
#include <vector>

template <class V>
class IMDialogBase;
template <class V>
class IMButtonBase;
template <class V>
class IMStaticPictureBase;
class IMStateView;
class IMTextureView;
class IMTextView;

template <>
class IMDialogBase<IMEmptyView> : public IMViewControl<IMEmptyView> {
public:
    IMDialogBase(IMDialogBase<IMEmptyView>* parent, const RECT* rect = nullptr, int layer = 0);
    ~IMDialogBase() override;

    // Routing.
    long OnMouseMove(const IMMouseEvent& e) override;
    long OnMouseButton(const IMMouseEvent& e) override;
    long OnMouseLeave(const IMMouseEvent& e) override;
    // The pointer is inside from now on, at the entering position, and what it is over is found at the next
    // update pass even if it never moves.
    long OnMouseEnter(const IMMouseEvent& e) override;
    long OnKeyboard(const IMKeyboardEvent& e) override;
    long OnPaint(const IMEvent& e) override;
    long OnUpdate(const IMEvent& e) override;
    long OnClose(const IMEvent& e) override;
    long OnFocusLost(const IMEvent& e) override;
    void Invalidate(bool dirty) override;
    bool IsDirty() override;
    bool HitTest(int x, int y) override;
    using IMViewControl<IMEmptyView>::HitTest;
    // A container moved under a still pointer keeps the pointer where it is on screen.
    bool SetRect(const RECT& r) override;

    // Factories of the ready-made controls; the new child becomes live at this container's next update.
    IMStaticPictureBase<IMTextureView>* CreatePicture(int x, int y, const std::wstring& texture, int layer = 0,
                                                      DWORD colour = 0xFFFFFFFF);
    IMButtonBase<IMStateView>* CreateButton(int x, int y, const std::wstring& normal, const std::wstring& disabled,
                                            const std::wstring& hover, const std::wstring& pressed, int layer = 0);
    IMStaticPictureBase<IMTextView>* CreateText(int x, int y, const std::wstring& text, int layer = 0);

    // Layers.
    int GetChildLayer(IMControl* child);
    long SetChildLayer(IMControl* child, unsigned layer);

    // Steps run by children and by the routing itself.
    void Attach(IMControl* child, int layer);
    void Detach(IMControl* child);
    void ProcessRemovals();
    // Makes the children added since the last update live now, in this container and in its containers,
    // so that a frame drawn from inside a long handler shows them; nothing is removed or deleted here.
    void AdoptPendingChildren();
    void UpdateHover(const IMMouseEvent& e);
    long OnChildFocus(const IMEvent& e);

    // Inspection.
    IMControl* HoverChild() const { return hoverChild; }
    IMControl* FocusChild() const { return focusChild; }
    int MouseX() const { return mouseX; }
    int MouseY() const { return mouseY; }
    bool IsLive(IMControl* child) const;
    bool IsPending(IMControl* child) const;
    // Whether a child anywhere below waits for its container's next update pass to become live.
    bool HasPendingChildren() const;
    // Adds to `damage` (screen coordinates) the area that must be drawn again to show every change below
    // this container, whose (0, 0) is at `origin` on the screen; false when only a whole redraw shows them.
    bool CollectDamage(POINT origin, RECT& damage);
    std::size_t LiveChildCount() const;
    // The live children in drawing order, for owners and tests that look for a part.
    std::vector<IMControl*> Children() const { return LiveChildren(); }

protected:
    // Deletes every child, pending or live; the destructor's step, run earlier by a derived container whose
    // children still need its own parts while they go.
    void DeleteChildren();

    using ChildMap = std::map<int, std::vector<IMControl*>>;
    // Live children in drawing order (ascending layers, attachment order), copied so that handlers may
    // change the tree while it is walked.
    std::vector<IMControl*> LiveChildren() const;

    ChildMap children;
    ChildMap pendingAdd;
    std::vector<IMControl*> pendingRemove;
    IMControl* hoverChild = nullptr;
    IMControl* focusChild = nullptr;
    // Before the first move, and once it has left, the pointer is nowhere, so a re-test finds no child.
    static constexpr int kNowhere = -0x8000;
    int mouseX = kNowhere;
    int mouseY = kNowhere;
    // Something may now lie under a pointer that has not moved: children came or went, the container moved,
    // or the pointer entered it; the update pass finds the hover child again.
    bool hoverStale = false;
};

using IMDialog = IMDialogBase<IMEmptyView>;

// A plain container child with the rectangle (x, y, x + width, y + height).
IMDialog* CreateDialog(IMDialog* parent, int x, int y, int width, int height, int layer = 0);

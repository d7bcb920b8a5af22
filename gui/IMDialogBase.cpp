// Container behaviour. Handlers run in the middle of routing and may create or destroy controls, so the
// live child lists change only in the container's own update pass (and in SetChildLayer), and every walk
// goes over a copy.
#include "gui/IMDialogBase.h"

#include "graphics/ClipScope.h"
#include "graphics/IMResourceManager.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

namespace {

// Unlinks the first entry equal to `child` without deleting the object. Dropping an emptied layer
// invalidates the iterator, which is why the loop returns at once instead of going on.
bool RemoveFrom(std::map<int, std::vector<IMControl*>>& map, IMControl* child)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        auto& vec = it->second;
        const auto pos = std::find(vec.begin(), vec.end(), child);
        if (pos != vec.end()) {
            vec.erase(pos);
            if (vec.empty())
                map.erase(it);
            return true;
        }
    }
    return false;
}

bool Contains(const std::map<int, std::vector<IMControl*>>& map, IMControl* child)
{
    for (const auto& [layer, vec] : map) {
        if (std::find(vec.begin(), vec.end(), child) != vec.end())
            return true;
    }
    return false;
}

}

// An explicit `rect` wins over the back buffer size, and 800x600 serves only while there is no
// engine. The SetRect call inside the constructor runs this class's version, so a derived override
// lays nothing out yet.
IMDialogBase<IMEmptyView>::IMDialogBase(IMDialogBase<IMEmptyView>* parent_, const RECT* rect, int layer)
    : IMViewControl<IMEmptyView>(parent_, layer)
{
    focusable = true;
    RECT r{0, 0, 800, 600};
    if (g_engine)
        r = RECT{0, 0, g_engine->BackBufferWidth(), g_engine->BackBufferHeight()};
    if (rect)
        r = *rect;
    SetRect(r);
}

IMDialogBase<IMEmptyView>::~IMDialogBase()
{
    DeleteChildren();
}

void IMDialogBase<IMEmptyView>::DeleteChildren()
{
    // Queued children are still listed in `children`, so they must be unlinked and deleted first,
    // or the loop below would delete them a second time.
    ProcessRemovals();
    // Children still attached when a container goes are deleted with it, so a tree torn down without
    // closing it first leaks nothing.
    for (ChildMap* map : {&pendingAdd, &children}) {
        ChildMap doomed;
        // Emptying the member before the deletes means that a child's destructor calling back into
        // this container finds no entry in that map.
        doomed.swap(*map);
        for (auto& [layer, vec] : doomed) {
            for (IMControl* child : vec)
                delete child;
        }
    }
    hoverChild = nullptr;
    focusChild = nullptr;
}

std::vector<IMControl*> IMDialogBase<IMEmptyView>::LiveChildren() const
{
    std::vector<IMControl*> all;
    for (const auto& [layer, vec] : children)
        all.insert(all.end(), vec.begin(), vec.end());
    return all;
}

bool IMDialogBase<IMEmptyView>::IsLive(IMControl* child) const
{
    return Contains(children, child);
}
bool IMDialogBase<IMEmptyView>::IsPending(IMControl* child) const
{
    return Contains(pendingAdd, child);
}

// Looks only into live containers, since a container that is itself pending already makes
// `pendingAdd` non-empty.
bool IMDialogBase<IMEmptyView>::HasPendingChildren() const
{
    if (!pendingAdd.empty())
        return true;
    for (const auto& [layer, vec] : children) {
        for (IMControl* child : vec) {
            const auto* container = dynamic_cast<const IMDialogBase<IMEmptyView>*>(child);
            if (container && container->HasPendingChildren())
                return true;
        }
    }
    return false;
}

// A child queued by Detach still counts until ProcessRemovals unlinks it.
std::size_t IMDialogBase<IMEmptyView>::LiveChildCount() const
{
    std::size_t n = 0;
    for (const auto& [layer, vec] : children)
        n += vec.size();
    return n;
}

// ---------------------------------------------------------------------------------------------
// Mouse

long IMDialogBase<IMEmptyView>::OnMouseMove(const IMMouseEvent& e)
{
    IMControl::OnMouseMove(e);
    // Event positions arrive in the parent's coordinates and children are placed relative to this
    // container. With left at 100, an e.x of 130 becomes 30. The rectangle is read after the own
    // handlers, which may have moved it.
    const RECT r = GetRect();
    mouseX = e.x - r.left;
    mouseY = e.y - r.top;
    const IMMouseEvent local(this, e.type, e.wParam, mouseX, mouseY);
    UpdateHover(local);
    if (hoverChild)
        hoverChild->OnMouseMove(local);
    return 0;
}

// Finds the topmost child under a point given in this container's coordinates and sends enter and
// leave when it differs from the current one. Going from A to B, B is entered before A is left;
// going from A to empty space, only A's leave is sent.
void IMDialogBase<IMEmptyView>::UpdateHover(const IMMouseEvent& e)
{
    if (e.sender != this && e.sender && !e.sender->HitTest(e.x, e.y) && e.sender != hoverChild)
        return;
    IMControl* found = nullptr;
    // Walks backwards through layers and entries, the reverse of drawing order, so of two
    // overlapping children the one drawn last is found.
    for (auto layer = children.rbegin(); layer != children.rend() && !found; ++layer) {
        for (auto it = layer->second.rbegin(); it != layer->second.rend(); ++it) {
            if ((*it)->HitTest(e.x, e.y)) {
                found = *it;
                break;
            }
        }
    }
    IMControl* old = hoverChild;
    if (found && found != old) {
        hoverChild = found;
        found->OnMouseEnter(IMMouseEvent(this, EV_MOUSE_ENTER, e.wParam, e.x, e.y));
    }
    if (old && old != found) {
        // Repeated because the enter branch is skipped when nothing was found; the leave handler
        // then already sees a null hover child.
        hoverChild = found;
        old->OnMouseLeave(IMMouseEvent(this, EV_MOUSE_LEAVE, e.wParam, e.x, e.y));
    }
}

long IMDialogBase<IMEmptyView>::OnMouseButton(const IMMouseEvent& e)
{
    // The press goes to what lies under the pointer now, even if the child there came, or moved there,
    // after the pointer's last move.
    const RECT here = GetRect();
    mouseX = e.x - here.left;
    mouseY = e.y - here.top;
    UpdateHover(IMMouseEvent(this, WM_MOUSEMOVE, e.wParam, mouseX, mouseY));
    IMControl::OnMouseButton(e);
    if (!hoverChild)
        return 0;
    // Only a left press moves the focus. `focusChild` is not assigned here: OnChildFocus,
    // connected in Attach, keeps it in step with the focus events.
    if (static_cast<UINT>(e.type) == WM_LBUTTONDOWN && hoverChild != focusChild && hoverChild->IsFocusable()) {
        if (focusChild)
            focusChild->SetFocus(false);
        hoverChild->SetFocus(true);
    }
    // The focus handlers just run may have changed the hover child, so it is tested again, and the
    // rectangle is read again for the same reason.
    if (!hoverChild)
        return 0;
    const RECT r = GetRect();
    hoverChild->OnMouseButton(IMMouseEvent(this, e.type, e.wParam, e.x - r.left, e.y - r.top));
    return 0;
}

long IMDialogBase<IMEmptyView>::OnMouseEnter(const IMMouseEvent& e)
{
    IMControl::OnMouseEnter(e);
    const RECT r = GetRect();
    mouseX = e.x - r.left;
    mouseY = e.y - r.top;
    hoverStale = true;
    return 0;
}

long IMDialogBase<IMEmptyView>::OnMouseLeave(const IMMouseEvent& e)
{
    IMControl::OnMouseLeave(e);
    // A re-test at the last position seen would find a child the pointer is no longer over.
    mouseX = kNowhere;
    mouseY = kNowhere;
    if (hoverChild) {
        IMControl* old = hoverChild;
        // Cleared before the call, so a handler that asks for the hover child during the leave
        // gets null.
        hoverChild = nullptr;
        old->OnMouseLeave(e);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Keyboard and focus

long IMDialogBase<IMEmptyView>::OnKeyboard(const IMKeyboardEvent& e)
{
    // Own handlers see the key first, then it goes down one focused child per level until a
    // control without a focused child is reached.
    IMControl::OnKeyboard(e);
    if (focusChild)
        focusChild->OnKeyboard(e);
    return 0;
}

long IMDialogBase<IMEmptyView>::OnChildFocus(const IMEvent& e)
{
    if (e.type == EV_FOCUS_GAINED && e.sender != focusChild) {
        // Taking the focus itself as well links the whole chain of containers above the child,
        // which is the path OnKeyboard follows down.
        SetFocus(true);
        if (focusChild)
            focusChild->SetFocus(false);
        // Must come after the old child's SetFocus(false): a focus-lost event from that child
        // matches `focusChild` and sets it to null, and this line then records the new one.
        focusChild = e.sender;
    } else if (e.type == EV_FOCUS_LOST && e.sender == focusChild) {
        focusChild = nullptr;
    }
    return 1;
}

long IMDialogBase<IMEmptyView>::OnFocusLost(const IMEvent& e)
{
    IMControl::OnFocusLost(e);
    focusChild = nullptr;
    for (IMControl* child : LiveChildren())
        child->OnFocusLost(e);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Painting and dirty state

long IMDialogBase<IMEmptyView>::OnPaint(const IMEvent& e)
{
    if (!hidden) {
        bool shown = false;
        {
            const ClipScope scope(GetRect());
            shown = !scope.IsEmpty();
            if (shown) {
                for (IMControl* child : LiveChildren())
                    child->OnPaint(e);
            }
        }
        // The container's own paint step runs in its parent's coordinates, after the clip is undone.
        if (shown)
            IMControl::OnPaint(e);
    }
    // Runs for hidden or fully clipped containers too, clearing the dirty marks of the whole live
    // subtree so that they do not ask for another frame.
    Invalidate(false);
    return 0;
}

// True marks this container alone, which suffices because IsDirty searches downwards; false is
// passed on to every live child.
void IMDialogBase<IMEmptyView>::Invalidate(bool dirty_)
{
    IMViewControl<IMEmptyView>::Invalidate(dirty_);
    if (!dirty_) {
        for (IMControl* child : LiveChildren())
            child->Invalidate(false);
    }
}

bool IMDialogBase<IMEmptyView>::IsDirty()
{
    if (dirty)
        return true;
    for (const auto& [layer, vec] : children) {
        for (IMControl* child : vec) {
            if (child->IsDirty())
                return true;
        }
    }
    return false;
}

bool IMDialogBase<IMEmptyView>::CollectDamage(POINT origin, RECT& damage)
{
    const auto unite = [&damage](const RECT& r) {
        if (r.left >= r.right || r.top >= r.bottom)
            return;
        // An empty `damage` means nothing collected so far and is replaced, not joined, or the
        // area would stretch to its corner. {10,10,20,20} followed by {30,5,40,15} gives
        // {10,5,40,20}.
        if (damage.left >= damage.right || damage.top >= damage.bottom)
            damage = r;
        else
            damage = RECT{std::min(damage.left, r.left), std::min(damage.top, r.top), std::max(damage.right, r.right),
                          std::max(damage.bottom, r.bottom)};
    };
    // A container's own change (a move, a child added or removed, a layer changed) may touch any of its area
    // and what lay under it before.
    if (dirty || !pendingAdd.empty() || !pendingRemove.empty())
        return false;
    for (IMControl* child : LiveChildren()) {
        if (auto* container = dynamic_cast<IMDialogBase<IMEmptyView>*>(child)) {
            const RECT r = container->GetRect();
            // The child container's corner becomes the new origin: at (10,20) below an origin of
            // (100,50), its children are measured from (110,70). On false, `damage` may be partly
            // filled and must not be used.
            if (!container->CollectDamage(POINT{origin.x + r.left, origin.y + r.top}, damage))
                return false;
            continue;
        }
        if (!child->IsDirty())
            continue;
        RECT painted;
        if (!child->PaintsInsideRect() || !child->PaintedArea(painted))
            return false;
        // Both the area last painted and the present one count, so a moved child is erased where
        // it was and drawn where it is. A hidden child needs only the first.
        unite(painted);
        if (!child->IsHidden()) {
            const RECT r = child->GetRect();
            unite(RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y});
        }
    }
    return true;
}

bool IMDialogBase<IMEmptyView>::SetRect(const RECT& r)
{
    const RECT old = GetRect();
    const bool same = IMViewControl<IMEmptyView>::SetRect(r);
    if (!same && mouseX != kNowhere) {
        // Moving `left` from 100 to 110 turns a local x of 30 into 20, still 130 in the parent.
        // kNowhere is left untouched, as a shifted value would no longer be recognised as such.
        mouseX -= r.left - old.left;
        mouseY -= r.top - old.top;
        hoverStale = true;
    }
    return same;
}

bool IMDialogBase<IMEmptyView>::HitTest(int x, int y)
{
    if (hidden)
        return false;
    const RECT r = GetRect();
    // Right and bottom edges are outside, so two containers sharing an edge never both claim a
    // point on it.
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// ---------------------------------------------------------------------------------------------
// Update and close passes

long IMDialogBase<IMEmptyView>::OnUpdate(const IMEvent& e)
{
    // The order matters: old removals go first, then waiting children become live and get their
    // first update in this same pass. Children attached by the handlers below wait for the next
    // pass.
    ProcessRemovals();
    for (auto& [layer, vec] : pendingAdd) {
        auto& live = children[layer];
        live.insert(live.end(), vec.begin(), vec.end());
        hoverStale = true;
    }
    pendingAdd.clear();
    Tick();
    sigUpdate(IMEvent(this, EV_CLOSE));
    for (IMControl* child : LiveChildren()) {
        // A child removed earlier in this walk is only queued, never deleted, so it is still valid here.
        child->OnUpdate(e);
    }
    // Children queued during the walk leave before the hover test, which could otherwise pick one
    // about to be deleted.
    ProcessRemovals();
    if (hoverStale) {
        // Reset before the test, so that an enter or leave handler that moves this container can
        // set it again for the next pass.
        hoverStale = false;
        if (mouseX != kNowhere)
            UpdateHover(IMMouseEvent(this, WM_MOUSEMOVE, 0, mouseX, mouseY));
    }
    return 0;
}

void IMDialogBase<IMEmptyView>::AdoptPendingChildren()
{
    // Own children are merged before the walk, so a container adopted here has its own pending
    // children adopted as well.
    for (auto& [layer, vec] : pendingAdd) {
        auto& live = children[layer];
        live.insert(live.end(), vec.begin(), vec.end());
    }
    pendingAdd.clear();
    for (IMControl* child : LiveChildren())
        if (auto* container = dynamic_cast<IMDialogBase<IMEmptyView>*>(child))
            container->AdoptPendingChildren();
}

long IMDialogBase<IMEmptyView>::OnClose(const IMEvent& e)
{
    // Children close before their container, which then destroys itself.
    for (IMControl* child : LiveChildren())
        child->OnClose(e);
    return Destroy();
}

// ---------------------------------------------------------------------------------------------
// Attach, detach, removal, layers

void IMDialogBase<IMEmptyView>::Attach(IMControl* child, int layer)
{
    // A frozen container ignores the call: the child is neither listed nor connected, so this
    // container will not delete it.
    if (IsFrozen())
        return;
    // A second entry would connect the focus handlers twice and lead to a double delete.
    if (Contains(children, child) || Contains(pendingAdd, child))
        return;
    pendingAdd[layer].push_back(child);
    child->ConnectFocusGained(boost::bind(&IMDialogBase::OnChildFocus, this, boost::placeholders::_1));
    child->ConnectFocusLost(boost::bind(&IMDialogBase::OnChildFocus, this, boost::placeholders::_1));
    Invalidate(true);
}

// A live child is only queued, once, because one of its handlers may be running. A pending child
// is deleted immediately, so the caller's pointer is dead on return.
void IMDialogBase<IMEmptyView>::Detach(IMControl* child)
{
    if (Contains(children, child)) {
        if (std::find(pendingRemove.begin(), pendingRemove.end(), child) == pendingRemove.end()) {
            pendingRemove.push_back(child);
            Invalidate(true);
        }
    }
    if (RemoveFrom(pendingAdd, child))
        delete child;
}

void IMDialogBase<IMEmptyView>::ProcessRemovals()
{
    // The queue is tested anew each round and the entry popped before the delete, so a destructor
    // may queue further children. A removed hover or focus child is forgotten without a leave or
    // focus event.
    while (!pendingRemove.empty()) {
        IMControl* child = pendingRemove.back();
        pendingRemove.pop_back();
        if (RemoveFrom(children, child)) {
            hoverStale = true;
            if (hoverChild == child)
                hoverChild = nullptr;
            if (focusChild == child)
                focusChild = nullptr;
        }
        delete child;
    }
}

// Answers 0 for a child that is not live as well, so one still pending in layer 5 reports 0.
int IMDialogBase<IMEmptyView>::GetChildLayer(IMControl* child)
{
    for (const auto& [layer, vec] : children) {
        if (std::find(vec.begin(), vec.end(), child) != vec.end())
            return layer;
    }
    return 0;
}

// Has no effect on a pending child. A real change puts the child last in the target layer, hence
// on top there, while naming its present layer keeps its place.
long IMDialogBase<IMEmptyView>::SetChildLayer(IMControl* child, unsigned layer)
{
    if (!Contains(children, child))
        return 0;
    const int target = static_cast<int>(layer);
    if (GetChildLayer(child) == target)
        return 0;
    RemoveFrom(children, child);
    children[target].push_back(child);
    // The new order shows in the next frame, not only where something else happens to change.
    Invalidate(true);
    return 0;
}

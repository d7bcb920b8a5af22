// Note panel layout, collapsing and dragging. There is no pointer capture, so a drag follows the parent's
// pointer moves from the press until the next button message on the note or until the pointer leaves the
// parent.
#include "gui/IMNote.h"

#include "graphics/IMResourceManager.h"
#include "platform/resources/EmbeddedResources.h"

#include <boost/bind/bind.hpp>

using boost::placeholders::_1;

namespace {

constexpr const wchar_t* kHideButtonPicture = L"IMNoteHideButton";

IMNote::Label* MakeLabel(IMDialog* note, int x, int y)
{
    IMNote::Label* label = note->CreateText(x, y, L"", 0);
    label->SetTextColour(0xFF000000);
    label->SetBackColour(IMNote::kColour);
    return label;
}

}

IMNote::IMNote(IMDialogBase<IMEmptyView>* parent_) : IMDialogBase<IMEmptyView>(parent_, nullptr, 2)
{
    // Registered before the button asks for it by name, so that it comes from the program's own picture.
    if (g_engine) {
        const auto picture = platform::FindEmbeddedResource(kHideButtonPicture);
        holdsButtonPicture =
            g_engine->LoadTextureFromMemory(kHideButtonPicture, picture.data(), picture.size()) < g_engine->SlotCount();
    }

    background = CreatePicture(0, 0, L"EditBarBackGround", 0, kColour);
    title = MakeLabel(this, 1, 1);
    title->SetBold(true);
    body = MakeLabel(this, 0, 0);
    body->wrap = true;
    hideButton = CreateButton(0, 0, kHideButtonPicture, L"", L"", L"", 0);
    hideButton->Resize(14, 14);
    hideButton->SetAlphaThreshold(0);
    // The default rectangle was applied before the parts existed.
    LayoutParts();

    hideButton->ConnectClick(boost::bind(&IMNote::ToggleCollapse, this));
    ConnectMouseButton(boost::bind(&IMNote::OnNoteMouse, this, _1));
    // The note has no keys: a click on it (to move or fold it) leaves the keyboard where it was.
    SetFocusable(false);
    if (parent)
        parent->ConnectMouseLeave(boost::bind(&IMNote::OnNoteMouse, this, _1));
}

IMNote::~IMNote()
{
    dragConnection.disconnect();
    if (holdsButtonPicture && g_engine)
        g_engine->ReleaseByName(kHideButtonPicture);
}

bool IMNote::SetRect(const RECT& r)
{
    const int oldW = Width(), oldH = Height();
    const bool same = IMDialogBase<IMEmptyView>::SetRect(r);
    // The parts do not exist yet while the container's own constructor applies the first rectangle.
    if ((Width() != oldW || Height() != oldH) && hideButton)
        LayoutParts();
    return same;
}

void IMNote::LayoutParts()
{
    const int w = Width(), h = Height();
    const int bw = hideButton->Width();
    const int t = title->GetSourceRect().bottom;
    background->SetRect(RECT{0, 0, w, h});
    title->Resize(w - bw - 3, t);
    hideButton->MoveTo(w - bw - 1, 1);
    body->SetRect(RECT{1, t, w - 1, h - 1});
    body->wrap = true;
    body->Layout(0);
}

long IMNote::ToggleCollapse()
{
    if (expanded) {
        savedHeight = Height();
        Resize(Width(), title->Height());
    } else {
        Resize(Width(), savedHeight);
    }
    expanded = !expanded;
    sigToggled();
    return 0;
}

void IMNote::GrowToFitBody()
{
    if (!expanded)
        return;
    // The body starts below the title and keeps one pixel of the panel below it.
    const int needed = body->GetRect().top + body->GetSourceRect().bottom + 1;
    if (needed > Height())
        Resize(Width(), needed);
}

long IMNote::OnNoteMouse(const IMMouseEvent& e)
{
    if (dragConnection.connected())
        dragConnection.disconnect();
    if (e.type == WM_LBUTTONDOWN && parent) {
        // The press comes in the space of the note's rectangle, the parent's local space.
        lastX = e.x;
        lastY = e.y;
        dragConnection = parent->ConnectMouseMove(boost::bind(&IMNote::OnDragMove, this, _1));
    }
    return 0;
}

long IMNote::OnDragMove(const IMMouseEvent& e)
{
    // The parent reports its moves in the space of its own rectangle; measured in the parent's local space
    // like the press, every step, the first included, is exactly the pointer's movement.
    const RECT p = parent->GetRect();
    const int x = e.x - p.left, y = e.y - p.top;
    const POINT at = GetPosition();
    MoveTo(at.x + x - lastX, at.y + y - lastY);
    lastX = x;
    lastY = y;
    return 0;
}

// Finding the note a clear spot: every position on a small grid is tried, nearest to the usual corner first.
#include "exercise/NotePlacer.h"

#include "gui/IMNote.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"
#include "vfs/FileEntry.h"
#include "vfs/IMFileViewDialog.h"
#include "vfs/IMvfs.h"

#include <algorithm>
#include <limits>

namespace {

// The note's usual corner on the task screen.
constexpr POINT kUsual{100, 100};
constexpr int kGrid = 5;
// Kept free round each item, so that the note does not touch a label.
constexpr int kMargin = 8;

bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// `r`, given in the space of `parentOf`'s children, in the space of `space`'s children.
RECT InSpaceOf(IMControl* parentOf, RECT r, IMControl* space)
{
    for (IMControl* c = parentOf; c && c != space; c = c->GetParent()) {
        const RECT p = c->GetRect();
        r = RECT{r.left + p.left, r.top + p.top, r.right + p.left, r.bottom + p.top};
    }
    return r;
}

}

NotePlacer::NotePlacer(IMDialogBase<IMEmptyView>* screen, IMNote* note_, IMFileViewDialog<XMLFileSystem>* working_,
                       int sideColumn_)
    : IMViewControl<IMEmptyView>(screen, 0), note(note_), working(working_), sideColumn(sideColumn_)
{
    SetRect(RECT{0, 0, 0, 0});
    const RECT r = note->GetRect();
    placed = POINT{r.left, r.top};
}

std::vector<RECT> NotePlacer::ItemRects()
{
    std::vector<RECT> items;
    IMvfs<XMLFileSystem>* list = working->list;
    // Only what the list pane shows: items scrolled out of it are hidden by nothing.
    const RECT pane = InSpaceOf(working, working->listPane->GetRect(), GetParent());
    for (const auto& entry : list->entries) {
        const RECT a = entry->icon->GetRect(), b = entry->label->GetRect();
        RECT cell{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
        cell = InSpaceOf(list, cell, GetParent());
        const RECT seen{std::max(cell.left, pane.left) - kMargin, std::max(cell.top, pane.top) - kMargin,
                        std::min(cell.right, pane.right) + kMargin, std::min(cell.bottom, pane.bottom) + kMargin};
        if (seen.left + kMargin < seen.right - kMargin && seen.top + kMargin < seen.bottom - kMargin)
            items.push_back(seen);
    }
    return items;
}

POINT NotePlacer::Spot(int width, int height)
{
    const std::vector<RECT> items = ItemRects();
    const int right = std::min(sideColumn, GetParent()->Width()) - kMargin, bottom = GetParent()->Height() - kMargin;
    POINT best = kUsual;
    long bestDistance = std::numeric_limits<long>::max();
    for (int y = kMargin; y + height <= bottom; y += kGrid) {
        for (int x = kMargin; x + width <= right; x += kGrid) {
            const long dx = x - kUsual.x, dy = y - kUsual.y, distance = dx * dx + dy * dy;
            if (distance >= bestDistance)
                continue;
            const RECT spot{x, y, x + width, y + height};
            if (std::none_of(items.begin(), items.end(), [&](const RECT& item) { return Overlap(spot, item); })) {
                best = POINT{x, y};
                bestDistance = distance;
            }
        }
    }
    return best;
}

long NotePlacer::AfterToggle()
{
    if (note->IsHidden() || !note->expanded)
        return 0;
    const RECT r = note->GetRect();
    if (r.left != placed.x || r.top != placed.y)
        return 0;
    placed = Spot(r.right - r.left, r.bottom - r.top);
    note->MoveTo(placed.x, placed.y);
    return 0;
}

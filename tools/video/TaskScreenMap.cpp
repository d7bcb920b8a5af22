// Finding the task screen's file manager, buttons, items and menu rows.
#include "tools/video/TaskScreenMap.h"

#include "gui/IMMenu.h"
#include "gui/IMMenuItem.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"
#include "platform/resources/ResourceNames.h"
#include "tools/video/ScreenPoints.h"
#include "vfs/FileEntry.h"
#include "vfs/IMFileViewDialog.h"
#include "vfs/IMvfs.h"

#include <algorithm>
#include <stdexcept>

// Walks the control tree once, keeps bare pointers to the file manager and three buttons, and
// answers later lookups from the list's current entries. Icon goes through Entry, so a missing
// item throws instead of yielding a position. Icon, Background and MenuRow give screen positions,
// while Cell stays in the list's space. The map owns none of these controls and is usable only
// while the screen lives.
TaskScreenMap::TaskScreenMap(IMDialogBase<IMEmptyView>* screen)
{
    if (!screen)
        throw std::runtime_error("no task screen is open");
    Walk(screen, [this](IMControl* c) {
        // A file manager with a read-only list is passed over; if several qualify, the last one
        // visited is kept.
        if (auto* e = dynamic_cast<IMFileViewDialog<XMLFileSystem>*>(c); e && !e->list->readOnly)
            explorer = e;
        if (auto* b = dynamic_cast<IMButton*>(c)) {
            const std::wstring t = b->StateTexture(0);
            if (t == kDoneButton)
                done = b;
            else if (t == kExampleButton)
                example = b;
            else if (t == kNoteButton)
                note = b;
        }
    });
    // This check lets List and the lookups use `explorer` without testing it for null.
    if (!explorer || !done || !example || !note)
        throw std::runtime_error("task 1's screen does not show its file manager and its three buttons");
}

IMvfs<XMLFileSystem>* TaskScreenMap::List() const
{
    return explorer->list;
}

FileEntry& TaskScreenMap::Entry(const std::wstring& name, bool folder) const
{
    // Both name and kind must match, and the first match wins; the caller gets the list's own
    // entry, not a copy.
    for (const auto& entry : List()->entries)
        if (entry->label->GetText() == name && (entry->isFolder != 0) == folder)
            return *entry;
    throw std::runtime_error("the list shows no item " + Utf8(name));
}

POINT TaskScreenMap::Icon(const std::wstring& name, bool folder) const
{
    return Centre(Entry(name, folder).icon);
}

RECT TaskScreenMap::Cell(const FileEntry& entry) const
{
    const RECT a = entry.icon->GetRect(), b = entry.label->GetRect();
    // The smallest rectangle round both: {10, 0, 42, 32} and {0, 34, 60, 48} give {0, 0, 60, 48}.
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

POINT TaskScreenMap::Background() const
{
    if (List()->entries.empty())
        throw std::runtime_error("the list is empty");
    const RECT r = List()->entries.back()->icon->GetRect();
    // One cell width past the icon's right edge: with an edge at 60 and cells of 80, x is 140, and
    // a list 140 wide or less throws.
    const int x = r.right + List()->cellWidth;
    if (x >= List()->Width())
        throw std::runtime_error("the last item ends its row: no white space beside it");
    return Screen(List(), x, r.top + 6);
}

POINT TaskScreenMap::MenuRow(IMMenu* menu, const std::wstring& caption)
{
    if (!menu)
        throw std::runtime_error("the menu did not open");
    for (const auto& item : menu->items)
        if (item->label->GetText() == caption)
            return POINT{Centre(item->nameBack).x, Centre(item->label).y};
    throw std::runtime_error("the menu has no row " + Utf8(caption));
}

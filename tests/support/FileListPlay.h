// Playing the file list of a file manager window as a child does: items found by the names they show, and
// the gestures made on them as real pointer and key events, each followed by a loop pass. Mixed into a
// fixture base that already plays input (InputPlay); the fixture says which list is aimed at.
#pragma once

#include "TreeText.h"
#include "gui/IMEditBar.h"
#include "gui/IMMenu.h"
#include "vfs/IMvfs.h"
#include "xml/XmlString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

template <class Base>
class FileListPlay : public Base {
protected:
    // The list the gestures aim at.
    virtual IMvfs<XMLFileSystem>* FileList() = 0;

    // Index of the item called `name` in the list, or -1.
    int Index(const std::wstring& name)
    {
        const auto& entries = FileList()->entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i]->label->GetText() == name)
                return static_cast<int>(i);
        return -1;
    }
    FileEntry& Item(const std::wstring& name)
    {
        const int i = Index(name);
        EXPECT_GE(i, 0) << "no item " << NarrowForMessage(ToXmlString(name).c_str());
        return *FileList()->entries.at(static_cast<std::size_t>(std::max(i, 0)));
    }
    POINT IconOf(const std::wstring& name) { return this->Centre(Item(name).icon); }
    POINT LabelOf(const std::wstring& name) { return this->Centre(Item(name).label); }
    std::vector<std::wstring> Selected()
    {
        std::vector<std::wstring> names;
        for (unsigned i : FileList()->selection)
            names.push_back(FileList()->entries[i]->label->GetText());
        return names;
    }

    void DoubleClick(POINT p)
    {
        this->Click(p);
        this->clock->AdvanceMs(50);
        this->PointerButton(Base::kLeftButton, true, p);
        this->PointerButton(Base::kLeftButton, false, p);
    }
    void CtrlClick(POINT p)
    {
        this->Key(VK_CONTROL, true);
        this->Click(p);
        this->Key(VK_CONTROL, false);
    }
    // Press at `from`, move in steps to `to` and release there.
    void Drag(POINT from, POINT to, int button = Base::kLeftButton)
    {
        this->clock->AdvanceMs(1000);
        this->Move(from);
        this->PointerButton(button, true, from);
        for (int step = 1; step <= 4; ++step)
            this->Move(POINT{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
        this->PointerButton(button, false, to);
    }
    void TypeName(const std::string& utf8) { this->Retype(FileList()->renameField, utf8); }
    // Clicks a row of a shown menu by its caption.
    void Choose(IMMenu* menu, const std::wstring& caption)
    {
        ASSERT_NE(menu, nullptr);
        for (const auto& item : menu->items)
            if (item->label->GetText() == caption) {
                this->Click(this->Centre(item->label));
                return;
            }
        ADD_FAILURE() << "no menu row " << NarrowForMessage(ToXmlString(caption).c_str());
    }
};

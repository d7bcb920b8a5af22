// Playing the file list of a file manager window as a child does: items found by the names they show, and
// the gestures made on them as real pointer and key events, each followed by a loop pass. Mixed into a
// fixture base that has Pass() and the controlled clock; the fixture says which list is aimed at.
#pragma once

#include "gui/IMEditBar.h"
#include "gui/IMMenu.h"
#include "platform/Headless.h"
#include "vfs/IMvfs.h"
#include "vfs/XmlString.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <algorithm>
#include <string>
#include <vector>

// The tree in one line: a folder as name{children}, a file by its name.
inline std::wstring TreeText(const xercesc::DOMElement* element)
{
    std::wstring out = FromXmlString(element->getAttribute(u"Name"));
    if (FromXmlString(element->getTagName()) != L"Folder")
        return out;
    out += L"{";
    bool first = true;
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            continue;
        out += (first ? L"" : L" ") + TreeText(static_cast<xercesc::DOMElement*>(child));
        first = false;
    }
    return out + L"}";
}

template <class Base>
class FileListPlay : public Base {
protected:
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;

    // The list the gestures aim at.
    virtual IMvfs<XMLFileSystem>* FileList() = 0;

    // Screen position of a point given in a control's own parent space.
    static POINT Screen(IMControl* parentOf, int x, int y)
    {
        for (IMControl* c = parentOf; c && c->GetParent(); c = c->GetParent()) {
            const RECT r = c->GetRect();
            x += r.left;
            y += r.top;
        }
        return POINT{x, y};
    }
    static POINT CentreOnScreen(IMControl* control)
    {
        const RECT r = control->GetRect();
        return Screen(control->GetParent(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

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
    POINT IconOf(const std::wstring& name) { return CentreOnScreen(Item(name).icon); }
    POINT LabelOf(const std::wstring& name) { return CentreOnScreen(Item(name).label); }
    std::vector<std::wstring> Selected()
    {
        std::vector<std::wstring> names;
        for (unsigned i : FileList()->selection)
            names.push_back(FileList()->entries[i]->label->GetText());
        return names;
    }

    void DoubleClick(POINT p)
    {
        Tap(p, kLeftButton);
        this->clock->AdvanceMs(50);
        PointerButton(kLeftButton, true, p);
        PointerButton(kLeftButton, false, p);
    }
    void CtrlClick(POINT p)
    {
        KeyStroke(VK_CONTROL, true);
        Tap(p, kLeftButton);
        KeyStroke(VK_CONTROL, false);
    }
    // Press at `from`, move in steps to `to` and release there.
    void Drag(POINT from, POINT to, int button = kLeftButton)
    {
        this->clock->AdvanceMs(1000);
        PointerTo(from);
        PointerButton(button, true, from);
        for (int step = 1; step <= 4; ++step)
            PointerTo(POINT{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
        PointerButton(button, false, to);
    }
    // Replaces the text of a focused edit field as typed: every character rubbed out, the new one typed.
    void Retype(IMEditBar* field, const std::string& utf8)
    {
        ASSERT_NE(field, nullptr);
        for (std::size_t n = field->GetText().size(); n > 0; --n) {
            KeyStroke(VK_BACK, true);
            KeyStroke(VK_BACK, false);
        }
        if (!utf8.empty()) {
            platform::headless::PushText(utf8);
            this->Pass();
        }
    }
    void TypeName(const std::string& utf8) { Retype(FileList()->renameField, utf8); }
    // Clicks a row of a shown menu by its caption.
    void Choose(IMMenu* menu, const std::wstring& caption)
    {
        ASSERT_NE(menu, nullptr);
        for (const auto& item : menu->items)
            if (item->label->GetText() == caption) {
                Tap(CentreOnScreen(item->label), kLeftButton);
                return;
            }
        ADD_FAILURE() << "no menu row " << NarrowForMessage(ToXmlString(caption).c_str());
    }

private:
    void PointerTo(POINT p)
    {
        platform::headless::PushMouseMove(p.x, p.y);
        this->Pass();
    }
    void PointerButton(int button, bool down, POINT p)
    {
        platform::headless::PushMouseButton(button, down, p.x, p.y);
        this->Pass();
    }
    void KeyStroke(UINT key, bool down)
    {
        platform::headless::PushKey(key, down);
        this->Pass();
    }
    // A press and release far enough in time from the last one not to make a double click.
    void Tap(POINT p, int button)
    {
        this->clock->AdvanceMs(1000);
        PointerTo(p);
        PointerButton(button, true, p);
        PointerButton(button, false, p);
    }
};

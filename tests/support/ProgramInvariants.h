// What must hold between any two events of a running program, whatever the child did: the task's drive is a
// tree of folders and files under "C:" whose every file was in the start tree or is a copy of one, and every
// control pointer the program keeps names a control that is still in the control tree, and no two items of a
// file list lie one over the other but while they are being dragged. Each check gives an empty string or a
// sentence saying what went wrong.
#pragma once

#include "exercise/App.h"
#include "gui/IMDialogBase.h"
#include "gui/IMEditBar.h"
#include "gui/IMList.h"
#include "gui/IMMenu.h"
#include "gui/IMScroll.h"
#include "vfs/IMFileViewDialog.h"
#include "vfs/IMTreevfs.h"
#include "vfs/IMvfs.h"
#include "vfs/TreeNode.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMUserDataHandler.hpp>

#include <algorithm>
#include <set>
#include <string>

// Marks every item of a start tree with the kind it was born as; the mark goes with the item wherever it
// is moved or renamed and is handed on to every copy the model clones from it. A file without the mark was
// made from nothing, which no command of the file manager may do.
class DriveOrigins : public xercesc::DOMUserDataHandler {
public:
    static DriveOrigins& Instance()
    {
        static DriveOrigins origins;
        return origins;
    }

    // Marks the drive once: a document whose root carries no mark is a task's fresh start tree.
    void MarkOnce(xercesc::DOMElement* root)
    {
        if (root && !root->getUserData(kKey))
            Mark(root);
    }

    // The tree fault of the drive under `root`, or "".
    static std::string Fault(const xercesc::DOMElement* root)
    {
        if (!root)
            return "the drive has no root";
        if (std::u16string(root->getTagName()) != u"Folder" || std::u16string(root->getAttribute(u"Name")) != u"C:")
            return "the root is no longer the folder C:";
        if (root->getParentNode() != root->getOwnerDocument())
            return "the root hangs below another node";
        return ItemFault(root);
    }

    void handle(DOMOperationType operation, const XMLCh* key, void* data, const xercesc::DOMNode*,
                xercesc::DOMNode* dst) override
    {
        // A clone carries its source's birth on; the other operations leave nothing to do.
        if (operation == NODE_CLONED && dst && data)
            dst->setUserData(key, data, this);
    }

private:
    static constexpr const XMLCh* kKey = u"dorvelin-test-origin";
    static inline int bornFile = 0;
    static inline int bornFolder = 0;

    void Mark(xercesc::DOMNode* node)
    {
        if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            return;
        const bool folder = std::u16string(static_cast<xercesc::DOMElement*>(node)->getTagName()) == u"Folder";
        node->setUserData(kKey, folder ? &bornFolder : &bornFile, this);
        for (xercesc::DOMNode* n = node->getFirstChild(); n; n = n->getNextSibling())
            Mark(n);
    }

    static std::string ItemFault(const xercesc::DOMElement* element)
    {
        const std::u16string tag(element->getTagName());
        const std::wstring name = FromXmlString(element->getAttribute(u"Name"));
        if (tag != u"Folder" && tag != u"File")
            return "an item of another kind";
        if (name.empty())
            return "an item without a name";
        const void* born = element->getUserData(kKey);
        if (tag == u"File" && born != &bornFile)
            return "a file that was neither in the start tree nor copied from one of its files";
        if (tag == u"Folder" && born == &bornFile)
            return "a file turned into a folder";
        for (const xercesc::DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling()) {
            if (n->getParentNode() != element)
                return "an item whose parent link names another folder";
            if (n->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
                continue;
            if (tag != u"Folder")
                return "a file holds an item";
            const std::string fault = ItemFault(static_cast<const xercesc::DOMElement*>(n));
            if (!fault.empty())
                return fault;
        }
        return "";
    }
};

// Walks the control tree from the root: every child names its container as its parent and stands in the
// tree once, and every pointer a container, a file view or the application keeps to a control names one
// that its owner still holds (live, or made and waiting for the next update pass).
class ControlTreeCheck {
public:
    static std::string Fault(IMDialogBase<IMEmptyView>* root, App* app)
    {
        ControlTreeCheck check;
        std::string fault = check.Container(root);
        if (fault.empty() && app) {
            fault = Held(root, app->exitMenu, "the application's exit menu");
            if (fault.empty())
                fault = Held(root, app->currentTaskScreen, "the application's task screen");
        }
        return fault;
    }

private:
    std::set<IMControl*> seen;

    static bool Holds(IMDialogBase<IMEmptyView>* owner, IMControl* c)
    {
        return owner->IsLive(c) || owner->IsPending(c);
    }
    static std::string Held(IMDialogBase<IMEmptyView>* owner, IMControl* c, const char* what)
    {
        return !c || Holds(owner, c) ? "" : std::string(what) + " is no longer in its container";
    }

    std::string Container(IMDialogBase<IMEmptyView>* container)
    {
        for (IMControl* child : container->Children()) {
            if (child->GetParent() != container)
                return "a child names another control as its parent";
            if (!seen.insert(child).second)
                return "a control stands twice in the tree";
            std::string fault;
            if (auto* inner = dynamic_cast<IMDialogBase<IMEmptyView>*>(child))
                fault = Container(inner);
            else if (auto* rows = dynamic_cast<IMList*>(child))
                fault = ListRows(rows);
            if (!fault.empty())
                return fault;
        }
        if (IMControl* hover = container->HoverChild(); hover && !container->IsLive(hover))
            return "a container's hover child is not among its children";
        if (std::string fault = Held(container, container->FocusChild(), "a container's focus child"); !fault.empty())
            return fault;
        if (auto* list = dynamic_cast<IMvfs<XMLFileSystem>*>(container))
            return FileList(list);
        if (auto* tree = dynamic_cast<IMTreevfs<XMLFileSystem>*>(container))
            return tree->rootNode ? TreeNodes(tree, *tree->rootNode) : "";
        return "";
    }

    static bool Overlaps(const RECT& a, const RECT& b)
    {
        return std::max(a.left, b.left) < std::min(a.right, b.right) &&
               std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
    }

    static std::string FileList(IMvfs<XMLFileSystem>* list)
    {
        for (const auto& entry : list->entries) {
            if (!entry->IsAttached())
                continue;
            if (!Holds(list, entry->icon) || !Holds(list, entry->label))
                return "a file list entry shows a control the list no longer holds";
        }
        for (unsigned index : list->selection)
            if (index >= list->entries.size())
                return "the file list's selection names an item past its entries";
        // The list shows the folder it is in, and nothing that has left it.
        if (!list->FindFolder(list->GetPath()))
            return "the file list shows a folder that is not on its drive";
        for (const auto& entry : list->entries)
            if (!list->FindItem(list->JoinPath(list->GetPath(), entry->label->GetText())))
                return "the file list shows an item that is not in its folder";
        // Dropped items settle in cells of their own: only a drag under way, or a drop menu still asking where
        // they go, leaves items lying over others.
        if (!list->dragConnection.connected() && !(list->dropMenu && !list->dropMenu->IsHidden())) {
            const auto& entries = list->entries;
            for (std::size_t i = 0; i < entries.size(); ++i)
                for (std::size_t j = i + 1; j < entries.size(); ++j)
                    if (Overlaps(entries[i]->icon->GetRect(), entries[j]->icon->GetRect()))
                        return "an item's icon lies over another's";
        }
        const std::pair<IMControl*, const char*> parts[] = {{list->renameField, "the rename field"},
                                                            {list->closingField, "the closing rename field"},
                                                            {list->bandRect, "the selection band"}};
        for (const auto& [c, what] : parts) {
            if (std::string fault = Held(list, c, what); !fault.empty())
                return fault;
        }
        // The pop-up menus live at the top of the tree.
        IMDialogBase<IMEmptyView>* host = IMMenu::PopupHost(list);
        for (const auto& [c, what] : {std::pair<IMControl*, const char*>{list->contextMenu, "the context menu"},
                                      std::pair<IMControl*, const char*>{list->dropMenu, "the drop menu"}}) {
            if (std::string fault = Held(host, c, what); !fault.empty())
                return fault;
        }
        return "";
    }

    static std::string TreeNodes(IMTreevfs<XMLFileSystem>* tree, const TreeNode& node)
    {
        if (node.IsAttached() && (!Holds(tree, node.icon) || !Holds(tree, node.label)))
            return "a folder tree node shows a control the tree no longer holds";
        for (const auto& child : node.children) {
            if (std::string fault = TreeNodes(tree, *child); !fault.empty())
                return fault;
        }
        return "";
    }

    static std::string ListRows(IMList* list)
    {
        bool selectedFound = list->selected == nullptr;
        for (auto* row : list->rows) {
            if (!list->content || !Holds(list->content, row))
                return "a list row is not held by the list's content";
            selectedFound = selectedFound || row == list->selected;
        }
        return selectedFound ? "" : "the list's selected row is not one of its rows";
    }
};

// The file list of a file manager window can always be scrolled far enough to show its last row: the list is
// as tall as its rows reach, the scroll range is the list's height and its end shows the list's bottom in
// the pane. A drag in progress is left alone, its items follow the pointer wherever it goes.
class ListReach {
public:
    static std::string Fault(IMFileViewDialog<XMLFileSystem>* window)
    {
        IMvfs<XMLFileSystem>* list = window->list;
        if (list->dragConnection.connected())
            return "";
        const LONG reach = list->GetSourceRect().bottom;
        const IMScroll* bar = window->scrollBar;
        const int paneHeight = window->listPane->Height();
        if (list->Height() < reach)
            return "the list is shorter than its rows reach";
        if (bar->rangeMax != list->Height() || bar->page != std::min(paneHeight, list->Height()))
            return "the scroll range is not the list's height";
        if (bar->rangeMax - bar->page + paneHeight < reach)
            return "the last row of the list cannot be scrolled into view";
        if (list->GetRect().top != -bar->position)
            return "the list is not where its scroll bar says";
        return "";
    }
};

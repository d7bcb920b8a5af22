// The folder tree of the file manager window: the drive's folders as an indented list of small icons and
// names, always open along the current folder, where one click opens a folder.
#pragma once

#include "gui/IMDialogBase.h"
#include "vfs/TreeNode.h"
#include "vfs/XMLFileSystem.h"

#include <memory>
#include <string>

template <class FS>
class IMTreevfs;

template <>
class IMTreevfs<XMLFileSystem> : public IMDialogBase<IMEmptyView>, public XMLFileSystem {
public:
    IMTreevfs(IMDialogBase<IMEmptyView>* parent, int layer, std::wstring path);
    ~IMTreevfs() override;

    // Shows another folder and fires sigPathChanged; a path that is no folder, or the current one, is ignored.
    virtual long SetPath(const std::wstring& path);
    // Refreshes the nodes along the current folder's path and lays the tree out anew.
    virtual long Rebuild();
    virtual std::wstring GetPath();
    virtual std::wstring GetParentPath();
    // The container's rectangle, then the rows laid out from the root.
    bool SetRect(const RECT& r) override;
    // The node of the current folder (always shown, as the tree is open along it).
    TreeNode* CurrentNode();

    IMConnection ConnectPathChanged(const EventSignal::slot_type& h) { return sigPathChanged.connect(h); }

    // State.
    std::unique_ptr<TreeNode> rootNode;
    std::wstring currentPath;
    EventSignal sigPathChanged;

private:
    // A node's controls go into the tree, a click on either opens `path`, the name lights up under the pointer.
    void AttachNode(TreeNode& node, const std::wstring& path);
    // One row for the node, then its children's rows one level deeper.
    void LayoutNode(TreeNode& node, int depth);
    long OpenFolder(const std::wstring& path);
};

using IMFolderTree = IMTreevfs<XMLFileSystem>;

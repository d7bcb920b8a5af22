// One folder of the folder tree: the display record of a folder with the sub-folders shown below it.
#pragma once

#include "vfs/FileEntry.h"

#include <memory>
#include <string>
#include <vector>

template <class FS>
class IMTreevfs;
class XMLFileSystem;

struct TreeNode : FileEntry {
    // The folder icon `iconSlot` sized to its texture and the name in opaque black, not yet attached.
    TreeNode(unsigned iconSlot, const std::wstring& name, IMTreevfs<XMLFileSystem>* tree);
    ~TreeNode() override;

    std::wstring Name() const { return label->GetText(); }
    // Hands this node's controls and those of every node below it, depth first, to the tree's deferred
    // deletion and drops the child records.
    void Destroy();

    IMTreevfs<XMLFileSystem>* tree;
    std::vector<std::unique_ptr<TreeNode>> children;
};

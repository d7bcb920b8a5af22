// Tree nodes: a folder record that owns the records of the sub-folders shown under it.
#include "vfs/TreeNode.h"

#include "vfs/IMTreevfs.h"

TreeNode::TreeNode(unsigned iconSlot, const std::wstring& name, IMTreevfs<XMLFileSystem>* tree_)
    : FileEntry(1, iconSlot, name), tree(tree_)
{}

TreeNode::~TreeNode() = default;

void TreeNode::Destroy()
{
    tree->Detach(icon);
    tree->Detach(label);
    for (const auto& child : children)
        child->Destroy();
    children.clear();
}

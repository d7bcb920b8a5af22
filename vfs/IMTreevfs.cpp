// Folder tree behaviour: the nodes refreshed level by level along the current path (later branches keep
// what they last showed), rows laid out in pre-order with one row height of indent per level.
#include "vfs/IMTreevfs.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <vector>

namespace {

constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kNavy = 0xFF000080;

// Bound to both the enter and the leave signal of a label, with the flag fixed when the connection
// is made.
long HoverLook(IMStaticPictureBase<IMTextView>* label, bool over)
{
    label->SetTextColour(over ? kNavy : kBlack);
    label->SetUnderline(over);
    return 0;
}

}

IMTreevfs<XMLFileSystem>::IMTreevfs(IMDialogBase<IMEmptyView>* parent_, int layer, std::wstring path)
    : IMDialogBase<IMEmptyView>(parent_, nullptr, layer)
{
    currentPath = NormalizePath(path);
    std::wstring root = currentPath;
    // Climbs until ParentPath returns its argument unchanged. That fixed point marks the root, and
    // every climb in these methods ends on it.
    for (std::wstring up = ParentPath(root); up != root; up = ParentPath(root))
        root = up;
    rootNode = std::make_unique<TreeNode>(directoryIcon, root, this);
    // The root gets its full path as it is; deeper nodes get theirs joined from the folder listed.
    AttachNode(*rootNode, root);
    Rebuild();
}

IMTreevfs<XMLFileSystem>::~IMTreevfs()
{
    sigPathChanged.disconnect_all_slots();
}

void IMTreevfs<XMLFileSystem>::AttachNode(TreeNode& node, const std::wstring& path)
{
    node.AttachTo(this, 0);
    // The bind stores its own copy of the path, so a node keeps opening the path it was attached
    // with.
    node.icon->ConnectClick(boost::bind(&IMTreevfs::OpenFolder, this, path));
    node.label->ConnectClick(boost::bind(&IMTreevfs::OpenFolder, this, path));
    node.label->ConnectMouseEnter(boost::bind(&HoverLook, node.label, true));
    node.label->ConnectMouseLeave(boost::bind(&HoverLook, node.label, false));
}

long IMTreevfs<XMLFileSystem>::OpenFolder(const std::wstring& path)
{
    return SetPath(path);
}

long IMTreevfs<XMLFileSystem>::SetPath(const std::wstring& path)
{
    if (!ChangeFolder(currentPath, path))
        return 0;
    // Rebuild works from currentPath, so it runs after the folder change, and listeners are told
    // once the nodes match the new folder.
    Rebuild();
    sigPathChanged(IMEvent(this, EV_GENERIC));
    return 0;
}

long IMTreevfs<XMLFileSystem>::Rebuild()
{
    // Runs from the current folder up to the root, so taking from the back walks downwards: for C
    // inside B inside root R it holds C, B, R and yields R first.
    std::vector<std::wstring> chain{currentPath};
    for (std::wstring up = ParentPath(chain.back()); up != chain.back(); up = ParentPath(chain.back()))
        chain.push_back(up);

    TreeNode* level = rootNode.get();
    while (level && !chain.empty()) {
        // Copied, because pop_back destroys the string it comes from.
        const std::wstring path = chain.back();
        chain.pop_back();
        // Points into the chain, which stays untouched until the next pass; null at the current
        // folder, where the descent ends.
        const std::wstring* next = chain.empty() ? nullptr : &chain.back();
        TreeNode* nextLevel = nullptr;
        const auto listing = ListFolder(path);
        for (const auto& entry : listing) {
            if (!entry->isFolder)
                continue;
            const std::wstring name = entry->label->GetText();
            // Reusing a node by name keeps its whole subtree, and so the branches off the current
            // path.
            auto found = std::find_if(level->children.begin(), level->children.end(),
                                      [&](const auto& node) { return node->Name() == name; });
            TreeNode* node = found != level->children.end() ? found->get() : nullptr;
            if (!node) {
                auto made = std::make_unique<TreeNode>(directoryIcon, name, this);
                AttachNode(*made, JoinPath(path, name));
                node = made.get();
                level->children.push_back(std::move(made));
            }
            // The node's address stays good while the vector grows or shrinks, as the vector holds
            // only owning pointers.
            if (next && JoinPath(path, name) == *next)
                nextLevel = node;
        }
        // Nodes whose name no item of the folder has any more went with a rename, move or delete.
        auto& kids = level->children;
        for (auto it = kids.begin(); it != kids.end();) {
            const bool listed = std::any_of(listing.begin(), listing.end(), [&](const auto& entry) {
                return entry->label->GetText() == (*it)->Name();
            });
            if (listed) {
                ++it;
                continue;
            }
            (*it)->Destroy();
            it = kids.erase(it);
        }
        level = nextLevel;
    }
    // LayoutNode appends each row at the extent's bottom, so the extent must be emptied first or
    // the rows would start below the old ones.
    SetSourceRect(RECT{0, 0, 0, 0});
    LayoutNode(*rootNode, 0);
    return 0;
}

// The source rectangle doubles as the row cursor. With rows 16 high, a third row at depth 2 gets y
// 32, its icon at x 32 and its label at x 48, and leaves the bottom at 48.
void IMTreevfs<XMLFileSystem>::LayoutNode(TreeNode& node, int depth)
{
    const RECT extent = GetSourceRect();
    const int y = extent.bottom;
    const RECT text = node.label->GetSourceRect();
    // Back to the full text size first, so that a name cut in a narrower pane can widen again.
    node.label->Resize(text.right - text.left, text.bottom - text.top);
    const int h = node.label->Height();
    node.icon->MoveTo(depth * h, y);
    node.icon->Resize(h, h);
    node.label->MoveTo(h * (depth + 1), y);
    // A name running past the pane's edge ends in "…" at the edge.
    const int room = Width() - h * (depth + 1);
    if (node.label->Width() > room)
        node.label->Resize(std::max(room, 0), h);
    const LONG right = std::max<LONG>(extent.right, h * (depth + 1) + node.label->Width());
    SetSourceRect(RECT{0, 0, right, y + h});
    for (const auto& child : node.children)
        LayoutNode(*child, depth + 1);
}

bool IMTreevfs<XMLFileSystem>::SetRect(const RECT& r)
{
    // The base comes first, since the layout measures names against the new Width().
    const bool same = IMDialogBase<IMEmptyView>::SetRect(r);
    // The constructor of the container sets a rectangle before the root node exists.
    if (rootNode) {
        SetSourceRect(RECT{0, 0, 0, 0});
        LayoutNode(*rootNode, 0);
    }
    return same;
}

// Walks down from the root by comparing joined paths, as Rebuild does. Gives the root node when
// the root is current, and null when a step has no matching child.
TreeNode* IMTreevfs<XMLFileSystem>::CurrentNode()
{
    std::vector<std::wstring> chain{currentPath};
    for (std::wstring up = ParentPath(chain.back()); up != chain.back(); up = ParentPath(chain.back()))
        chain.push_back(up);
    TreeNode* node = rootNode.get();
    std::wstring path = chain.back();
    chain.pop_back();
    while (node && !chain.empty()) {
        const std::wstring next = chain.back();
        chain.pop_back();
        TreeNode* found = nullptr;
        for (const auto& child : node->children) {
            if (JoinPath(path, child->Name()) == next)
                found = child.get();
        }
        node = found;
        path = next;
    }
    return node;
}

std::wstring IMTreevfs<XMLFileSystem>::GetPath()
{
    return currentPath;
}

std::wstring IMTreevfs<XMLFileSystem>::GetParentPath()
{
    return ParentPath(currentPath);
}

// Path resolution, listing, editing and comparison of the pretend drive's DOM tree.
#include "vfs/XMLFileSystem.h"
#include "platform/Diagnostics.h"

#include "xml/XmlString.h"

#include "graphics/IMResourceManager.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/window/Window.h"

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cassert>
#include <utility>
#include <vector>

using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// The code relies on just these two literals: the tag decides between folder and file, and the
// attribute holds the item's name in a path. Both are matched exactly, so a "folder" element in
// lower case counts as a file.
constexpr XMLCh kFolderTag[] = u"Folder";
constexpr XMLCh kNameAttribute[] = u"Name";

// Every separator counts: "C:\\A" gives three segments, the middle one empty.
std::vector<std::wstring> Split(const std::wstring& text, const wchar_t* separators)
{
    // The result has at least one segment, even for empty text, so callers may use front() and
    // back() unchecked.
    std::vector<std::wstring> segments;
    boost::algorithm::split(segments, text, boost::algorithm::is_any_of(separators),
                            boost::algorithm::token_compress_off);
    return segments;
}

std::vector<std::wstring> SplitPath(const std::wstring& path)
{
    return Split(path, L"\\");
}

DOMElement* AsElement(DOMNode* node)
{
    // The node type is tested before the cast because text and comment nodes are siblings of
    // elements in the DOM; the null test lets callers pass a node straight from a look-up.
    return node != nullptr && node->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement*>(node) : nullptr;
}

// With NextSiblingElement this forms the loop used for walking a folder, stepping over the
// white-space text between elements.
DOMElement* FirstChildElement(const DOMNode& node)
{
    for (DOMNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (DOMElement* element = AsElement(child))
            return element;
    }
    return nullptr;
}

DOMElement* NextSiblingElement(const DOMNode& node)
{
    for (DOMNode* sibling = node.getNextSibling(); sibling != nullptr; sibling = sibling->getNextSibling()) {
        if (DOMElement* element = AsElement(sibling))
            return element;
    }
    return nullptr;
}

bool IsFolder(const DOMElement& element)
{
    return xercesc::XMLString::equals(element.getTagName(), kFolderTag);
}

bool HasName(const DOMElement& element, const std::u16string& name)
{
    return xercesc::XMLString::equals(element.getAttribute(kNameAttribute), name.c_str());
}

// The first element child whose "Name" is `name`, of any tag when `folderOnly` is false. An empty name
// names nothing, also not an element that lacks the attribute.
DOMElement* FindChild(const DOMElement& parent, const std::wstring& name, bool folderOnly)
{
    if (name.empty())
        return nullptr;
    const std::u16string wanted = ToXmlString(name);
    for (DOMElement* child = FirstChildElement(parent); child != nullptr; child = NextSiblingElement(*child)) {
        if ((!folderOnly || IsFolder(*child)) && HasName(*child, wanted))
            return child;
    }
    return nullptr;
}

// The order must match IconSlots(), because the constructor pairs the two by index: entry 3,
// "DefaultFileJpgIcon", fills the slot behind &jpgIcon. It also needs nine entries, since that
// loop runs to the number of slots.
constexpr const wchar_t* kIconNames[] = {
    L"DefaultDirectoryIcon", L"DefaultFileIcon",    L"DefaultFileGifIcon", L"DefaultFileJpgIcon", L"DefaultFileMp3Icon",
    L"DefaultFilePngIcon",   L"DefaultFileTifIcon", L"DefaultFileTxtIcon", L"DefaultFileWavIcon",
};

}

std::span<const wchar_t* const> XMLFileSystem::IconNames()
{
    return kIconNames;
}

std::array<unsigned*, 9> XMLFileSystem::IconSlots()
{
    return {&directoryIcon, &fileIcon, &gifIcon, &jpgIcon, &mp3Icon, &pngIcon, &tifIcon, &txtIcon, &wavIcon};
}

// The document is taken before the engine test, so without an engine paths and edits still work
// and the icons stay kNoIcon.
XMLFileSystem::XMLFileSystem() : document(currentDocument)
{
    if (!g_engine)
        return;
    const std::array<unsigned*, 9> slots = IconSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::span<const std::uint8_t> picture = platform::FindEmbeddedResource(kIconNames[i]);
        if (picture.empty())
            platform::Warn(std::wstring(L"The built-in icon ") + kIconNames[i] + L" is missing\n");
        // Registering a name that is already known only adds a reference to its texture.
        const unsigned slot = g_engine->LoadTextureFromMemory(kIconNames[i], picture.data(), picture.size());
        *slots[i] = slot < g_engine->SlotCount() ? slot : kNoIcon;
    }
}

XMLFileSystem::~XMLFileSystem()
{
    if (!g_engine)
        return;
    for (unsigned* slot : IconSlots()) {
        if (*slot != kNoIcon)
            g_engine->Release(*slot);
    }
}

std::wstring XMLFileSystem::RootName() const
{
    // A missing document, a missing root or a root without the attribute all give an empty name,
    // which FindFolder then refuses.
    const DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    return root != nullptr ? FromXmlString(root->getAttribute(kNameAttribute)) : std::wstring();
}

std::wstring XMLFileSystem::NormalizePath(const std::wstring& path) const
{
    return path.empty() ? RootName() : path;
}

std::wstring XMLFileSystem::JoinPath(const std::wstring& folder, const std::wstring& name) const
{
    return NormalizePath(folder) + L"\\" + name;
}

std::wstring XMLFileSystem::ParentPath(const std::wstring& path) const
{
    const std::wstring p = NormalizePath(path);
    // Tested before splitting, so the root is its own parent and climbing further stays there.
    if (p == RootName())
        return p;
    const std::vector<std::wstring> segments = SplitPath(p);
    if (segments.size() == 1)
        return p;
    // Joins all segments but the last: "C:\A\B" splits into "C:", "A", "B" and gives "C:\A". For
    // "C:\A" the loop body never runs and "C:" is left.
    std::wstring parent = segments.front();
    for (std::size_t i = 1; i + 1 < segments.size(); ++i)
        parent += L"\\" + segments[i];
    return parent;
}

bool XMLFileSystem::FolderExists(const std::wstring& path) const
{
    return FindFolder(path) != nullptr;
}

DOMElement* XMLFileSystem::FindFolder(const std::wstring& path) const
{
    DOMElement* current = document != nullptr ? document->getDocumentElement() : nullptr;
    if (current == nullptr)
        return nullptr;
    const std::vector<std::wstring> segments = SplitPath(NormalizePath(path));
    // The first segment must be the root's own name. The empty test matters when the root has no
    // name: an empty path would otherwise equal it and be accepted.
    if (segments.front().empty() || segments.front() != RootName())
        return nullptr;
    // Each segment descends one level through folders only, so a file in the middle of a path ends
    // the search. An empty segment finds nothing, and the null stops the loop.
    for (std::size_t i = 1; i < segments.size() && current != nullptr; ++i)
        current = FindChild(*current, segments[i], true);
    return current;
}

std::wstring XMLFileSystem::ItemName(const std::wstring& path) const
{
    const std::vector<std::wstring> segments = SplitPath(NormalizePath(path));
    // "C:" has no item name because the root is not an item. "C:\A\" yields an empty name too, its
    // last segment being empty, so FindItem and the edits refuse both. Whether the path exists is
    // not checked here.
    return segments.size() < 2 ? std::wstring() : segments.back();
}

DOMElement* XMLFileSystem::FindItem(const std::wstring& path) const
{
    const std::wstring name = ItemName(path);
    if (name.empty())
        return nullptr;
    // Only the parent has to be a folder; the last component may have any tag, which is how files
    // are found.
    const DOMElement* parent = FindFolder(ParentPath(path));
    return parent != nullptr ? FindChild(*parent, name, false) : nullptr;
}

unsigned XMLFileSystem::IconFor(const DOMElement& item) const
{
    if (IsFolder(item))
        return directoryIcon;
    // Only the last piece counts: "a.b.gif" gives "gif". "a.GIF" and "a." match no row below and
    // get fileIcon.
    const std::wstring extension = Split(FromXmlString(item.getAttribute(kNameAttribute)), L".").back();
    const std::pair<const wchar_t*, const unsigned*> kinds[] = {
        {L"gif", &gifIcon}, {L"jpg", &jpgIcon}, {L"mp3", &mp3Icon}, {L"png", &pngIcon},
        {L"tif", &tifIcon}, {L"txt", &txtIcon}, {L"wav", &wavIcon},
    };
    for (const auto& [name, icon] : kinds) {
        if (extension == name)
            return *icon;
    }
    return fileIcon;
}

std::unique_ptr<FileEntry> XMLFileSystem::MakeEntry(const DOMElement& item) const
{
    // The first argument marks a folder with 1 and a file with 0; TreeNode passes 1 for the same
    // reason.
    return std::make_unique<FileEntry>(IsFolder(item) ? 1 : 0, IconFor(item),
                                       FromXmlString(item.getAttribute(kNameAttribute)));
}

std::vector<std::unique_ptr<FileEntry>> XMLFileSystem::ListFolder(const std::wstring& path) const
{
    std::vector<std::unique_ptr<FileEntry>> entries;
    // A missing folder and an empty one give the same empty list; FolderExists tells them apart.
    if (const DOMElement* folder = FindFolder(path)) {
        for (DOMElement* child = FirstChildElement(*folder); child != nullptr; child = NextSiblingElement(*child))
            entries.push_back(MakeEntry(*child));
    }
    return entries;
}

std::unique_ptr<FileEntry> XMLFileSystem::CreateFolder(const std::wstring& path)
{
    // A folder without a name could never be addressed again, so it is not made.
    const std::wstring name = ItemName(path);
    if (name.empty())
        return nullptr;
    DOMElement* parent = FindFolder(ParentPath(path));
    if (parent == nullptr)
        return nullptr;
    // Created only after both refusals, so a refused call leaves no stray element owned by the
    // document. A parent was found, so document is not null here.
    DOMElement* folder = document->createElement(kFolderTag);
    parent->appendChild(folder);
    folder->setAttribute(kNameAttribute, ToXmlString(name).c_str());
    return MakeEntry(*folder);
}

// Source and target are set together at the very end, so callers need to test only source: every
// refusal returns a Transfer with both null.
XMLFileSystem::Transfer XMLFileSystem::CheckTransfer(const std::wstring& newPath, const std::wstring& oldPath) const
{
    Transfer transfer;
    transfer.newName = ItemName(newPath);
    if (transfer.newName.empty())
        return {};
    DOMElement* source = FindItem(oldPath);
    DOMElement* target = FindFolder(ParentPath(newPath));
    if (target == nullptr)
        return {};
    // The item may go neither into itself nor into a folder inside it.
    const DOMElement* root = document->getDocumentElement();
    // Climbs from the target towards the root looking for the source. Moving "C:\A" to "C:\A\B\A"
    // starts at B, reaches A, which is the source, and is refused. Stopping before the root is
    // enough, as FindItem never returns the root. A null source matches no node here and is
    // refused below.
    for (const DOMNode* node = target; node != nullptr && node != root; node = node->getParentNode()) {
        if (node == source)
            return {};
    }
    // The name test covers files and folders alike, and it also finds the source itself, so a
    // transfer to the item's present path is refused.
    if (source == nullptr || FindChild(*target, transfer.newName, false) != nullptr)
        return {};
    transfer.source = source;
    transfer.target = target;
    return transfer;
}

bool XMLFileSystem::MoveItem(const std::wstring& newPath, const std::wstring& oldPath)
{
    const Transfer transfer = CheckTransfer(newPath, oldPath);
    if (transfer.source == nullptr)
        return false;
    transfer.source->setAttribute(kNameAttribute, ToXmlString(transfer.newName).c_str());
    DOMNode* parent = transfer.source->getParentNode();
    assert(parent != nullptr);
    // With the same parent this is a plain rename and the item keeps its place in document order;
    // otherwise it becomes the last child of the target, and ListFolder shows it last.
    if (parent != transfer.target) {
        parent->removeChild(transfer.source);
        transfer.target->appendChild(transfer.source);
    }
    return true;
}

bool XMLFileSystem::CopyItem(const std::wstring& newPath, const std::wstring& oldPath)
{
    const Transfer transfer = CheckTransfer(newPath, oldPath);
    if (transfer.source == nullptr)
        return false;
    // The clone brings its whole subtree and still bears the old name until the attribute is set
    // below. CheckTransfer has already made sure that the new name is free in the target.
    DOMNode* appended = transfer.target->appendChild(transfer.source->cloneNode(true));
    DOMElement* copy = AsElement(appended);
    assert(copy != nullptr);
    copy->setAttribute(kNameAttribute, ToXmlString(transfer.newName).c_str());
    return true;
}

bool Includes(const DOMElement* a, const DOMElement* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    bool result = true;
    // Looks for a counterpart of each child of `a` and stops at the first one missing. Extra
    // children of `b` do not matter, and an `a` without child elements is included in any element.
    for (const DOMElement* p = FirstChildElement(*a); p != nullptr && result; p = NextSiblingElement(*p)) {
        const XMLCh* tag = p->getTagName();
        const XMLCh* name = p->getAttribute(kNameAttribute);
        // The search starts again from the first child of `b` for each `p`, which is what makes
        // the order irrelevant.
        const DOMElement* q = FirstChildElement(*b);
        while (q != nullptr && !(xercesc::XMLString::equals(q->getTagName(), tag) &&
                                 xercesc::XMLString::equals(q->getAttribute(kNameAttribute), name)))
            q = NextSiblingElement(*q);
        if (q == nullptr)
            result = false;
        else if (IsFolder(*p))
            result = Includes(p, q);
    }
    return result;
}

bool XMLFileSystem::ChangeFolder(std::wstring& current, const std::wstring& path) const
{
    if (!FolderExists(path))
        return false;
    std::wstring normal = NormalizePath(path);
    // Compares normalised text: with `current` empty and `path` empty, `normal` is "C:", so the
    // result is true and `current` becomes "C:". On either refusal `current` is untouched.
    if (normal == current)
        return false;
    current = std::move(normal);
    return true;
}

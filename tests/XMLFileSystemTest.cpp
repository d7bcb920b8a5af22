// Paths, listing, edits and tree comparison of the pretend drive, over small Windows-1251 trees; the icon
// textures the model holds and the item controls of the entries it makes.
#include "vfs/XMLFileSystem.h"
#include "support/HeadlessProgram.h"
#include "support/TreeText.h"
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XMLString.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The stored trees are Windows-1251 text; the fixtures here are written as wide text and encoded the same way.
std::string ToWindows1251(const std::wstring& text)
{
    // The 64 letters А to я are contiguous both in Unicode (U+0410 to U+044F) and in the code page
    // (0xC0 to 0xFF), so an offset converts them: Л is U+041B, 0x0B past А, and becomes 0xCB. Ё
    // and ё lie outside that run and need bytes of their own. Any other character fails the test
    // and is left out of the result.
    std::string out;
    for (const wchar_t c : text) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c >= L'А' && c <= L'я')
            out.push_back(static_cast<char>(0xC0 + (c - L'А')));
        else if (c == L'Ё')
            out.push_back('\xA8');
        else if (c == L'ё')
            out.push_back('\xB8');
        else
            ADD_FAILURE() << "fixture character outside the code page: " << static_cast<int>(c);
    }
    return out;
}

// Returns the parsed fixture. A parse error is reported through EXPECT, which does not stop the
// test, so the caller can still receive an empty document and has to check for one where that
// matters.
XmlDocument ParseTree(const std::wstring& body)
{
    // The declared encoding has to agree with the bytes made by ToWindows1251, otherwise the
    // parser would read the Cyrillic names as other characters.
    const std::wstring text = L"<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n" + body;
    XmlParseResult result = SafeXmlParser().ParseMemory(ToWindows1251(text), L"fixture");
    // The error text is cut to single bytes character by character, which is readable for plain
    // ASCII messages.
    EXPECT_TRUE(result.document) << std::string(result.error.begin(), result.error.end());
    return std::move(result.document);
}

// Written as the stored trees are: blanks round "=", tabs between elements; "Note" is an element of a tag
// other than "File", which lists as a file but compares as a different item.
const wchar_t kDrive[] = LR"(<Folder Name = "C:">
	<Folder Name = "A">
		<Folder Name = "B">
			<File Name = "Глубоко.txt"/>
		</Folder>
		<File Name = "Внутри.png"/>
	</Folder>
	<Folder Name = "B"/>
	<File Name = "Лето.jpg"/>
	<Folder Name = "Времена года"/>
	<File Name = "Звук.WAV"/>
	<File Name = "txt"/>
	<File Name = "Точка."/>
	<Note Name = "Весна.gif"/>
	<File Name = "Песня.Осень.mp3"/>
</Folder>)";

// The dump of kDrive in document order: a folder is its name with its children in braces, a "File"
// is its bare name, and an element of another tag has the tag in front, as in "Note:Весна.gif".
// The blanks and tabs between elements leave no trace. Change this together with kDrive, since the
// edit tests use it as the "nothing changed" result.
const wchar_t kDriveDump[] =
    L"C:{A{B{Глубоко.txt} Внутри.png} B{} Лето.jpg Времена года{} Звук.WAV txt Точка. Note:Весна.gif Песня.Осень.mp3}";

// Goes through the document's UTF-16 form to UTF-8, so that Cyrillic names are legible in traces
// and failure messages.
std::string Narrow(const std::wstring& text)
{
    return NarrowForMessage(ToXmlString(text).c_str());
}

// The texture an entry's icon shows, by name; "" without one.
std::wstring IconName(const FileEntry& entry)
{
    // The engine is tested first because some tests list folders with none running; the slot is
    // looked up only when the control really has a texture.
    const TextureEntry* texture = g_engine && entry.icon->HasTexture()
                                      ? g_engine->Entry(static_cast<unsigned>(entry.icon->GetTexture()))
                                      : nullptr;
    return texture ? texture->name : L"";
}

// Counts the references on a texture found by name, and gives 0 when there is no such entry, so a
// released texture can be compared like any other count. It needs a running engine.
int RefCount(const wchar_t* texture)
{
    const TextureEntry* entry = g_engine->Entry(g_engine->FindTexture(texture));
    return entry ? entry->refCount : 0;
}

// A parsed tree with a model over it. The model picks up its document from the global
// currentDocument while it is constructed, so the global is set just for that moment and cleared
// again; a model that went back to the global later would find null there. It works with or
// without the engine.
struct Drive {
    explicit Drive(const std::wstring& body = kDrive) : document(ParseTree(body))
    {
        currentDocument = document.get();
        fs = std::make_unique<XMLFileSystem>();
        currentDocument = nullptr;
    }
    // The document must stay declared before the model: it is then parsed before the constructor's
    // body uses it and destroyed after the model that points into it.
    XmlDocument document;
    std::unique_ptr<XMLFileSystem> fs;
};

}

// Checks the path functions as plain text work: the results do not depend on whether the items
// named exist in the tree, and letter case is left alone.
TEST(XMLFileSystem, PathArithmetic)
{
    const Drive drive;
    const XMLFileSystem& fs = *drive.fs;
    // The empty path stands for the root and takes the root element's name, here "C:"; a path that
    // is not empty comes back unchanged, even with a drive letter in the wrong case.
    EXPECT_EQ(fs.NormalizePath(L""), L"C:");
    EXPECT_EQ(fs.NormalizePath(L"c:\\x"), L"c:\\x");
    EXPECT_EQ(fs.JoinPath(L"", L"Лето.jpg"), L"C:\\Лето.jpg");
    EXPECT_EQ(fs.JoinPath(L"C:\\A", L"B\\x"), L"C:\\A\\B\\x");

    // The parent is what stands before the last backslash, and exactly one separator is dropped:
    // "C:\\A" with a doubled separator leaves "C:\", and "C:\A\" leaves "C:\A", as if its last
    // component were empty. A path without a separator is its own parent, so going up from the
    // root stays at the root.
    const std::vector<std::pair<std::wstring, std::wstring>> parents = {
        {L"", L"C:"},
        {L"C:", L"C:"},
        {L"C:\\A", L"C:"},
        {L"C:\\A\\B", L"C:\\A"},
        {L"C:\\A\\B\\Глубоко.txt", L"C:\\A\\B"},
        {L"C:\\", L"C:"},
        {L"C:\\\\A", L"C:\\"},
        {L"C:\\A\\", L"C:\\A"},
        {L"X", L"X"},
    };
    for (const auto& [path, parent] : parents)
        EXPECT_EQ(fs.ParentPath(path), parent) << Narrow(path);
}

// Checks the folder lookup and the item lookup against the same paths. A folder below the root is
// found by both, a file by FindItem alone, and the root by FindFolder alone.
TEST(XMLFileSystem, LookUp)
{
    const Drive drive;
    const XMLFileSystem& fs = *drive.fs;
    struct Case {
        std::wstring path;
        std::wstring folder;   // dump of the folder found, "" for none
        std::wstring item;     // dump of the item found, "" for none
    };
    const std::vector<Case> cases = {
        // The root is a folder but never an item: a single component is no item path, and looking it up must
        // refuse rather than read past the end of the text.
        {L"", kDriveDump, L""},
        {L"C:", kDriveDump, L""},
        {L"C:\\A", L"A{B{Глубоко.txt} Внутри.png}", L"A{B{Глубоко.txt} Внутри.png}"},
        {L"C:\\A\\B", L"B{Глубоко.txt}", L"B{Глубоко.txt}"},
        {L"C:\\B", L"B{}", L"B{}"},
        {L"C:\\Времена года", L"Времена года{}", L"Времена года{}"},
        {L"C:\\Лето.jpg", L"", L"Лето.jpg"},
        {L"C:\\Весна.gif", L"", L"Note:Весна.gif"},
        {L"C:\\A\\B\\Глубоко.txt", L"", L"Глубоко.txt"},
        // Case matters, every separator counts, and the root has no separator after it.
        {L"c:", L"", L""},
        {L"C:\\a", L"", L""},
        {L"C:\\лето.jpg", L"", L""},
        {L"C:\\", L"", L""},
        {L"C:\\\\A", L"", L""},
        {L"\\C:\\A", L"", L""},
        {L"C:\\A\\", L"", L""},
        {L"C:\\A\\\\B", L"", L""},
        {L"C:\\Лето.jpg\\x", L"", L""},
        {L"D:\\A", L"", L""},
        {L"C:\\Нет", L"", L""},
        {L"A", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        // Comparing dumps instead of names tells elements of one name apart: the two folders
        // called B give "B{Глубоко.txt}" and "B{}", so finding the wrong one shows.
        const xercesc::DOMElement* folder = fs.FindFolder(c.path);
        EXPECT_EQ(folder ? TreeText(folder) : L"", c.folder);
        EXPECT_EQ(fs.FolderExists(c.path), !c.folder.empty());
        const xercesc::DOMElement* item = fs.FindItem(c.path);
        EXPECT_EQ(item ? TreeText(item) : L"", c.item);
    }
}

// The DOM gives an empty string for a missing attribute as well as for an empty one, so a bare
// comparison would let an empty path component match either folder here. The path with the doubled
// separator would then go through the unnamed folder and reach the file x.
TEST(XMLFileSystem, EmptyComponentsMatchNoUnnamedElement)
{
    const Drive drive(L"<Folder Name=\"C:\"><Folder Name=\"\"><File Name=\"x\"/></Folder><Folder/></Folder>");
    const XMLFileSystem& fs = *drive.fs;
    for (const std::wstring path : {L"C:\\", L"C:\\\\x"}) {
        SCOPED_TRACE(Narrow(path));
        EXPECT_FALSE(fs.FolderExists(path));
        EXPECT_EQ(fs.FindItem(path), nullptr);
    }
    // Listing does not search by name, so both folders still appear although no path leads to
    // them.
    EXPECT_EQ(fs.ListFolder(L"C:").size(), 2u);
}

// The model with the engine running, so that its icons are real textures.
class XMLFileSystemIcons : public HeadlessProgram {};

// Checks order, kind, icon and label of the listed entries. The listing follows document order,
// without sorting folders before files.
TEST_F(XMLFileSystemIcons, ListingAndIcons)
{
    const Drive drive;
    const XMLFileSystem& fs = *drive.fs;
    struct Row {
        std::int32_t isFolder;
        std::wstring icon;
        std::wstring name;
    };
    // Copies what is compared into plain rows, because the entries and their controls are
    // destroyed when the loop over the temporary list ends.
    const auto list = [&fs](const std::wstring& path) {
        std::vector<Row> rows;
        for (const auto& entry : fs.ListFolder(path))
            rows.push_back({entry->isFolder, IconName(*entry), entry->label->GetText()});
        return rows;
    };
    // Row is a local type without a comparison of its own. Checking the sizes first keeps the
    // index valid for both lists.
    const auto same = [](const std::vector<Row>& a, const std::vector<Row>& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].isFolder != b[i].isFolder || a[i].icon != b[i].icon || a[i].name != b[i].name)
                return false;
        }
        return true;
    };
    const std::vector<Row> root = {
        {1, L"DefaultDirectoryIcon", L"A"},
        {1, L"DefaultDirectoryIcon", L"B"},
        {0, L"DefaultFileJpgIcon", L"Лето.jpg"},
        {1, L"DefaultDirectoryIcon", L"Времена года"},
        {0, L"DefaultFileIcon", L"Звук.WAV"},       // extensions compare exactly
        {0, L"DefaultFileTxtIcon", L"txt"},         // no "." at all: the whole name is the extension
        {0, L"DefaultFileIcon", L"Точка."},         // empty extension
        {0, L"DefaultFileGifIcon", L"Весна.gif"},   // any tag but "Folder" lists as a file
        {0, L"DefaultFileMp3Icon", L"Песня.Осень.mp3"},
    };
    // The empty path and the root's name must list the same folder.
    EXPECT_TRUE(same(list(L""), root));
    EXPECT_TRUE(same(list(L"C:"), root));
    // Only direct children are listed: Глубоко.txt, one level further down in B, must not appear.
    EXPECT_TRUE(same(list(L"C:\\A"), (std::vector<Row>{{1, L"DefaultDirectoryIcon", L"B"},
                                                       {0, L"DefaultFilePngIcon", L"Внутри.png"}})));
    // An empty folder, a file, a missing name and a root in the wrong case all give an empty list.
    // A caller that has to tell an empty folder from a wrong path needs FolderExists.
    EXPECT_TRUE(list(L"C:\\B").empty());
    EXPECT_TRUE(list(L"C:\\Лето.jpg").empty());
    EXPECT_TRUE(list(L"C:\\Нет").empty());
    EXPECT_TRUE(list(L"c:").empty());
}

// Runs each case on a fresh drive and compares the whole tree afterwards. A refused step is thus
// checked twice: by its return value, and by leaving nothing half moved or half copied behind.
TEST_F(XMLFileSystemIcons, Edits)
{
    enum class Op { Move, Copy, Create };
    // The paths stand in the order the model's functions take them, the new one first and the old
    // one second.
    struct Step {
        Op op;
        std::wstring newPath;
        std::wstring oldPath;   // unused by Create
        bool succeeds;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::wstring after;   // the tree after all steps; "" when it must be unchanged
    };
    // Rules behind the expected trees: a move within one folder is a rename and keeps the place,
    // while a move to another folder, a copy or a new folder goes to the end. A name already taken
    // in the target folder refuses the edit whatever the tag of the item holding it, and so does a
    // target inside the folder being moved or copied. Names that differ only in case count as
    // different, so Лето.jpg can become Лето.JPG.
    const std::vector<Case> cases = {
        {"folder into a folder inside itself", {{Op::Move, L"C:\\A\\B\\A", L"C:\\A", false}}, L""},
        {"folder into itself", {{Op::Move, L"C:\\A\\A", L"C:\\A", false}}, L""},
        {"folder into another folder comes last there",
         {{Op::Move, L"C:\\B\\A", L"C:\\A", true}},
         L"C:{B{A{B{Глубоко.txt} Внутри.png}} Лето.jpg Времена года{} Звук.WAV txt Точка. Note:Весна.gif "
         L"Песня.Осень.mp3}"},
        {"move and rename at once",
         {{Op::Move, L"C:\\Времена года\\Лето2.jpg", L"C:\\Лето.jpg", true}},
         L"C:{A{B{Глубоко.txt} Внутри.png} B{} Времена года{Лето2.jpg} Звук.WAV txt Точка. Note:Весна.gif "
         L"Песня.Осень.mp3}"},
        {"rename keeps the place among siblings",
         {{Op::Move, L"C:\\Лето.JPG", L"C:\\Лето.jpg", true}},
         L"C:{A{B{Глубоко.txt} Внутри.png} B{} Лето.JPG Времена года{} Звук.WAV txt Точка. Note:Весна.gif "
         L"Песня.Осень.mp3}"},
        {"rename to its own name", {{Op::Move, L"C:\\Лето.jpg", L"C:\\Лето.jpg", false}}, L""},
        {"rename to a sibling folder", {{Op::Move, L"C:\\A", L"C:\\Лето.jpg", false}}, L""},
        {"rename to a sibling file", {{Op::Move, L"C:\\Звук.WAV", L"C:\\Лето.jpg", false}}, L""},
        {"rename to a sibling of another tag", {{Op::Move, L"C:\\Весна.gif", L"C:\\Лето.jpg", false}}, L""},
        {"folder renamed to a sibling folder", {{Op::Move, L"C:\\B", L"C:\\A", false}}, L""},
        {"a name with a backslash is a path into an existing folder",
         {{Op::Move, L"C:\\A\\Лето.jpg", L"C:\\Лето.jpg", true}},
         L"C:{A{B{Глубоко.txt} Внутри.png Лето.jpg} B{} Времена года{} Звук.WAV txt Точка. Note:Весна.gif "
         L"Песня.Осень.mp3}"},
        {"a name with a backslash into a missing folder",
         {{Op::Move, L"C:\\Нет\\Лето.jpg", L"C:\\Лето.jpg", false}},
         L""},
        {"folder names are case-sensitive", {{Op::Move, L"C:\\a\\Лето.jpg", L"C:\\Лето.jpg", false}}, L""},
        {"empty new name",
         {{Op::Move, L"C:\\", L"C:\\Лето.jpg", false}, {Op::Move, L"C:\\A\\", L"C:\\Лето.jpg", false}},
         L""},
        {"missing source", {{Op::Move, L"C:\\Новое.jpg", L"C:\\Нет.jpg", false}}, L""},
        {"item up from deep inside",
         {{Op::Move, L"C:\\Глубоко.txt", L"C:\\A\\B\\Глубоко.txt", true}},
         L"C:{A{B{} Внутри.png} B{} Лето.jpg Времена года{} Звук.WAV txt Точка. Note:Весна.gif Песня.Осень.mp3 "
         L"Глубоко.txt}"},
        {"paths of one component are refused, not misread",
         {{Op::Move, L"Лето2.jpg", L"C:\\Лето.jpg", false},
          {Op::Move, L"C:\\X", L"C:", false},
          {Op::Move, L"C:\\X", L"", false},
          {Op::Copy, L"C:", L"C:\\Лето.jpg", false},
          {Op::Create, L"C:", L"", false},
          {Op::Create, L"", L"", false}},
         L""},
        {"deep copy of a folder into another, independent of the original",
         {{Op::Copy, L"C:\\B\\A", L"C:\\A", true},
          {Op::Move, L"C:\\B\\A\\B\\Другое.txt", L"C:\\B\\A\\B\\Глубоко.txt", true}},
         L"C:{A{B{Глубоко.txt} Внутри.png} B{A{B{Другое.txt} Внутри.png}} Лето.jpg Времена года{} Звук.WAV txt "
         L"Точка. Note:Весна.gif Песня.Осень.mp3}"},
        {"copy next to itself", {{Op::Copy, L"C:\\A", L"C:\\A", false}}, L""},
        {"copy into a folder inside itself", {{Op::Copy, L"C:\\A\\B\\A", L"C:\\A", false}}, L""},
        {"copy into itself", {{Op::Copy, L"C:\\A\\A", L"C:\\A", false}}, L""},
        {"copy under another name in the same folder keeps the tag",
         {{Op::Copy, L"C:\\Весна2.gif", L"C:\\Весна.gif", true}},
         L"C:{A{B{Глубоко.txt} Внутри.png} B{} Лето.jpg Времена года{} Звук.WAV txt Точка. Note:Весна.gif "
         L"Песня.Осень.mp3 Note:Весна2.gif}"},
        {"copy onto a taken name", {{Op::Copy, L"C:\\A\\Внутри.png", L"C:\\Лето.jpg", false}}, L""},
        {"copy of a missing item", {{Op::Copy, L"C:\\A\\Нет.jpg", L"C:\\Нет.jpg", false}}, L""},
        {"new folders come last",
         {{Op::Create, L"C:\\Новая папка", L"", true}, {Op::Create, L"C:\\A\\B\\Новая папка", L"", true}},
         L"C:{A{B{Глубоко.txt Новая папка{}} Внутри.png} B{} Лето.jpg Времена года{} Звук.WAV txt Точка. "
         L"Note:Весна.gif Песня.Осень.mp3 Новая папка{}}"},
        {"new folder in a missing or misspelt folder",
         {{Op::Create, L"C:\\Нет\\X", L"", false}, {Op::Create, L"c:\\X", L"", false}},
         L""},
        {"a new folder without a name could never be found again", {{Op::Create, L"C:\\", L"", false}}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so that no case depends on the edits of another; the steps
        // inside a case do build on each other.
        Drive drive;
        XMLFileSystem& fs = *drive.fs;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(Narrow(step.newPath + L" <- " + step.oldPath));
            bool done = false;
            switch (step.op) {
            case Op::Move:
                done = fs.MoveItem(step.newPath, step.oldPath);
                break;
            case Op::Copy:
                done = fs.CopyItem(step.newPath, step.oldPath);
                break;
            case Op::Create: {
                // CreateFolder reports success by the entry it returns, with null for a refusal,
                // where the other two operations return a bool.
                const std::unique_ptr<FileEntry> entry = fs.CreateFolder(step.newPath);
                done = entry != nullptr;
                if (entry) {
                    EXPECT_EQ(entry->isFolder, 1);
                    EXPECT_EQ(static_cast<unsigned>(entry->icon->GetTexture()), fs.directoryIcon);
                    // A new folder is appended, so the last entry of its parent's listing must be
                    // the same folder under the same name.
                    EXPECT_EQ(entry->label->GetText(),
                              fs.ListFolder(fs.ParentPath(step.newPath)).back()->label->GetText());
                }
                break;
            }
            }
            EXPECT_EQ(done, step.succeeds);
        }
        // Both sides are narrowed to make a mismatch readable in the output. An empty "after"
        // stands for the untouched drive.
        EXPECT_EQ(Narrow(TreeText(drive.document.Root())), Narrow(c.after.empty() ? kDriveDump : c.after));
    }
}

// The icon follows the current name and is chosen again at each listing. Extensions compare
// exactly, so Лето.JPG loses the picture icon and gets the general one, while Звук.wav gains the
// sound icon that Звук.WAV did not have.
TEST_F(XMLFileSystemIcons, RenamedExtensionChangesTheIcon)
{
    Drive drive;
    XMLFileSystem& fs = *drive.fs;
    ASSERT_TRUE(fs.MoveItem(L"C:\\Лето.JPG", L"C:\\Лето.jpg"));
    ASSERT_TRUE(fs.MoveItem(L"C:\\Звук.wav", L"C:\\Звук.WAV"));
    std::map<std::wstring, unsigned> icons;
    for (const auto& entry : fs.ListFolder(L"C:"))
        icons[entry->label->GetText()] = static_cast<unsigned>(entry->icon->GetTexture());
    // at() throws when the renamed item is not in the list, so a missing entry fails the test
    // instead of reading as icon 0.
    EXPECT_EQ(icons.at(L"Лето.JPG"), fs.fileIcon);
    EXPECT_EQ(icons.at(L"Звук.wav"), fs.wavIcon);
}

// Follows such names from the document to the labels, through a path lookup and a move, and back
// into the document. The fixture spells them as character references because ToWindows1251 has no
// bytes for them.
TEST_F(XMLFileSystemIcons, NamesOutsideTheBasicPlane)
{
    // Characters above U+FFFF reach the document as character references and travel as surrogate pairs.
    Drive drive(L"<Folder Name=\"C:\"><File Name=\"&#x1F600;.txt\"/><Folder Name=\"&#x1D11E;\"/></Folder>");
    XMLFileSystem& fs = *drive.fs;
    const auto entries = fs.ListFolder(L"C:");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->label->GetText(), L"\U0001F600.txt");
    EXPECT_EQ(static_cast<unsigned>(entries[0]->icon->GetTexture()), fs.txtIcon);
    // Uses one such name as a folder to go through, another as the source, and a third as the new
    // name, all in a single move.
    ASSERT_TRUE(fs.MoveItem(L"C:\\\U0001D11E\\\U0001F601.png", L"C:\\\U0001F600.txt"));
    const xercesc::DOMElement* moved = fs.FindItem(L"C:\\\U0001D11E\\\U0001F601.png");
    ASSERT_NE(moved, nullptr);
    // Reads the stored UTF-16 attribute directly. Checking through the label alone would miss a
    // conversion error that the way back undoes.
    EXPECT_TRUE(xercesc::XMLString::equals(moved->getAttribute(u"Name"), u"\U0001F601.png"));
    EXPECT_EQ(static_cast<unsigned>(fs.ListFolder(L"C:\\\U0001D11E").at(0)->icon->GetTexture()), fs.pngIcon);
}

// Conversion between wide text, which holds one code point per character here, and the parser's
// UTF-16, and from there to UTF-8 for messages.
TEST(XmlString, SurrogatesAndInvalidValues)
{
    // U+1F600 splits into a pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give 0xD83D
    // and whose lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(ToXmlString(L"a\U0001F600б"), u"a\xD83D\xDE00б");
    // 0x110000 is one past the last code point and 0xD800 is half of a pair; each is replaced by
    // one U+FFFD, so the document never receives text that is not valid UTF-16.
    EXPECT_EQ(ToXmlString(std::wstring{L'x', static_cast<wchar_t>(0x110000), static_cast<wchar_t>(0xD800)}),
              u"x\xFFFD\xFFFD");
    EXPECT_EQ(FromXmlString(u"a\xD83D\xDE00б"), L"a\U0001F600б");
    // The first half of a pair is followed by an ordinary letter, and the second half stands alone
    // before the terminator. Each becomes U+FFFD, and the y after the first must survive instead
    // of being swallowed as its partner.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
    EXPECT_EQ(FromXmlString(lone), L"x\uFFFDy\uFFFD");
    // A null pointer counts as empty text.
    EXPECT_EQ(FromXmlString(nullptr), L"");
    EXPECT_EQ(NarrowForMessage(u"Л\U0001F600"), "\xD0\x9B\xF0\x9F\x98\x80");
}

// Includes(a, b) asks whether the contents of a are found in b: each item needs a partner of the
// same tag and name at the same level, and folders are compared the same way further down. The
// order of siblings and the blanks between them do not count. Two trees hold the same items when
// it is true in both directions, which is why each case states both.
TEST(XMLFileSystem, Includes)
{
    struct Case {
        const char* what;
        std::wstring a;
        std::wstring b;
        bool aInB;
        bool bInA;
    };
    const std::vector<Case> cases = {
        {"same items in other orders",
         L"<Folder Name=\"C:\"><Folder Name=\"Насекомые\"><File Name=\"Бабочка.jpg\"/><File Name=\"Кузнечик.jpg\"/>"
         L"</Folder><File Name=\"Лето.jpg\"/><Folder Name=\"Пусто\"/></Folder>",
         L"<Folder Name=\"C:\">\n\t<Folder Name=\"Пусто\"/>\n\t<File Name=\"Лето.jpg\"/>\n\t<Folder Name=\"Насекомые\">"
         L"<File Name=\"Кузнечик.jpg\"/><File Name=\"Бабочка.jpg\"/></Folder></Folder>",
         true, true},
        {"names differing only in letter case", L"<Folder Name=\"C:\"><File Name=\"Бабочка.jpg\"/></Folder>",
         L"<Folder Name=\"C:\"><File Name=\"бабочка.jpg\"/></Folder>", false, false},
        {"a file at another level",
         L"<Folder Name=\"C:\"><Folder Name=\"Насекомые\"><File Name=\"Бабочка.jpg\"/></Folder></Folder>",
         L"<Folder Name=\"C:\"><Folder Name=\"Насекомые\"/><File Name=\"Бабочка.jpg\"/></Folder>", false, false},
        {"an extra empty folder", L"<Folder Name=\"C:\"><File Name=\"Лето.jpg\"/><Folder Name=\"Звуки\"/></Folder>",
         L"<Folder Name=\"C:\"><File Name=\"Лето.jpg\"/></Folder>", false, true},
        {"same name, different tags", L"<Folder Name=\"C:\"><File Name=\"X\"/></Folder>",
         L"<Folder Name=\"C:\"><Note Name=\"X\"/></Folder>", false, false},
        {"a folder and a file of one name", L"<Folder Name=\"C:\"><Folder Name=\"X\"/></Folder>",
         L"<Folder Name=\"C:\"><File Name=\"X\"/></Folder>", false, false},
        {"a difference deep down",
         L"<Folder Name=\"C:\"><Folder Name=\"A\"><Folder Name=\"B\"><File Name=\"1\"/></Folder></Folder></Folder>",
         L"<Folder Name=\"C:\"><Folder Name=\"A\"><Folder Name=\"B\"><File Name=\"2\"/></Folder></Folder></Folder>",
         false, false},
        {"an empty tree is inside every tree", L"<Folder Name=\"C:\"/>",
         L"<Folder Name=\"C:\"><File Name=\"Лето.jpg\"/></Folder>", true, false},
        {"the roots' own names are not compared", L"<Folder Name=\"C:\"><File Name=\"Лето.jpg\"/></Folder>",
         L"<Folder Name=\"D:\"><File Name=\"Лето.jpg\"/></Folder>", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XmlDocument a = ParseTree(c.a);
        const XmlDocument b = ParseTree(c.b);
        // Stops here when a fixture did not parse; a tree that is missing would otherwise satisfy
        // the cases that expect false.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(Includes(a.Root(), b.Root()), c.aInB);
        EXPECT_EQ(Includes(b.Root(), a.Root()), c.bInA);
    }

    // A tree that failed to load never counts as equal to anything.
    const XmlDocument empty = ParseTree(L"<Folder Name=\"C:\"/>");
    // An absent tree differs from an empty one: the empty tree is inside every tree, a null root
    // is inside none and contains none.
    EXPECT_FALSE(Includes(nullptr, empty.Root()));
    EXPECT_FALSE(Includes(empty.Root(), nullptr));
}

// A model stays with the document that was current when it was built. Changing or clearing the
// global afterwards must not move it, and several models can share one document, so an edit
// through one would reach the other.
TEST(XMLFileSystem, DocumentIsTheOneCurrentAtConstruction)
{
    // Both documents are declared before the models and therefore outlive them.
    const XmlDocument first = ParseTree(L"<Folder Name=\"C:\"><File Name=\"1\"/></Folder>");
    const XmlDocument second = ParseTree(L"<Folder Name=\"C:\"><File Name=\"2\"/></Folder>");
    currentDocument = first.get();
    const XMLFileSystem list;
    const XMLFileSystem tree;
    currentDocument = second.get();
    const XMLFileSystem example;
    currentDocument = nullptr;
    // The global is already null here, so these lookups can work only from the pointer each model
    // keeps.
    EXPECT_EQ(list.document, first.get());
    EXPECT_EQ(tree.document, first.get());
    EXPECT_EQ(example.document, second.get());
    EXPECT_NE(list.FindItem(L"C:\\1"), nullptr);
    EXPECT_EQ(example.FindItem(L"C:\\1"), nullptr);
}

// Covers the two ways to have no drive: no document at all, and a root folder without a name. In
// the second case the root's name reads as empty, so the empty path could seem to match it and
// "\A" could seem to lead to the folder A below it; both must be refused.
TEST(XMLFileSystem, WithoutADriveEverythingRefuses)
{
    const XmlDocument nameless = ParseTree(L"<Folder><Folder Name=\"A\"/><File/></Folder>");
    // The cast gives the list's two elements one type; a bare nullptr beside a pointer would leave
    // the element type undeducible.
    for (xercesc::DOMDocument* document : {static_cast<xercesc::DOMDocument*>(nullptr), nameless.get()}) {
        currentDocument = document;
        XMLFileSystem fs;
        currentDocument = nullptr;
        EXPECT_EQ(fs.NormalizePath(L""), L"");
        EXPECT_EQ(fs.ParentPath(L""), L"");
        for (const std::wstring path : {L"", L"C:", L"\\A", L"C:\\A"}) {
            SCOPED_TRACE(Narrow(path));
            EXPECT_FALSE(fs.FolderExists(path));
            EXPECT_EQ(fs.FindItem(path), nullptr);
            EXPECT_TRUE(fs.ListFolder(path).empty());
            EXPECT_EQ(fs.CreateFolder(fs.JoinPath(path, L"X")), nullptr);
            EXPECT_FALSE(fs.MoveItem(fs.JoinPath(path, L"X"), fs.JoinPath(path, L"A")));
            EXPECT_FALSE(fs.CopyItem(fs.JoinPath(path, L"X"), fs.JoinPath(path, L"A")));
        }
    }
}

// Follows the reference counts of the icon textures: each model holds one reference per icon, each
// icon control one more, and the texture goes when the last is given back.
TEST_F(XMLFileSystemIcons, IconTexturesAreSharedByInstancesAndGivenBack)
{
    const auto names = XMLFileSystem::IconNames();
    ASSERT_EQ(names.size(), 9u);
    // FindTexture answers SlotCount() for a name it does not know, so this makes sure that nothing
    // was loaded before the first model.
    for (const wchar_t* name : names)
        ASSERT_EQ(g_engine->FindTexture(name), g_engine->SlotCount()) << Narrow(name);

    Drive drive;
    // The slots are listed in the order of IconNames(), because the loop below pairs the two by
    // index. A new icon has to take the same place in both.
    const auto slotsOf = [](const XMLFileSystem& fs) {
        return std::vector<unsigned>{fs.directoryIcon, fs.fileIcon, fs.gifIcon, fs.jpgIcon, fs.mp3Icon,
                                     fs.pngIcon,       fs.tifIcon,  fs.txtIcon, fs.wavIcon};
    };
    const std::vector<unsigned> slots = slotsOf(*drive.fs);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(Narrow(names[i]));
        const TextureEntry* entry = g_engine->Entry(slots[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, names[i]);
        // The program's own pictures, not the placeholder a failed load would give.
        EXPECT_EQ(entry->imageRect, i == 0 ? (RECT{0, 0, 70, 64}) : (RECT{0, 0, 61, 73}));
        EXPECT_EQ(entry->refCount, 1);
    }

    // The second model is built with no current document and still takes the icons. Equal slots
    // show that the pictures were not loaded again; only the counts rise.
    auto second = std::make_unique<XMLFileSystem>();
    EXPECT_EQ(slotsOf(*second), slots);
    for (const wchar_t* name : names)
        EXPECT_EQ(RefCount(name), 2) << Narrow(name);

    {
        // Every icon control holds a reference of its own while it lives.
        const auto entries = drive.fs->ListFolder(L"C:\\A");
        // Two models plus the control of one entry: the folder A lists one folder, B, and one
        // picture, Внутри.png.
        EXPECT_EQ(RefCount(L"DefaultDirectoryIcon"), 3);
        EXPECT_EQ(RefCount(L"DefaultFilePngIcon"), 3);
    }
    // The entries are gone with the block, and their controls gave their references back.
    EXPECT_EQ(RefCount(L"DefaultDirectoryIcon"), 2);

    second.reset();
    for (const wchar_t* name : names)
        EXPECT_EQ(RefCount(name), 1) << Narrow(name);
    // The last model's references go with it, and the names must be unknown to the engine again,
    // as at the start.
    drive.fs.reset();
    for (const wchar_t* name : names)
        EXPECT_EQ(g_engine->FindTexture(name), g_engine->SlotCount()) << Narrow(name);
}

// Checks an entry's controls as they come from the model: the icon has the size of its picture,
// the label the size of its text, both lie at the origin, and neither has a parent until the entry
// is attached.
TEST_F(XMLFileSystemIcons, EntriesShowTheKindsIconAndTheNameSizedToThem)
{
    const Drive drive(L"<Folder Name=\"C:\"><Folder Name=\"Времена года\"/><File Name=\"Лето.jpg\"/>"
                      L"<File Name=\"x\"/></Folder>");
    const XMLFileSystem& fs = *drive.fs;
    const auto entries = fs.ListFolder(L"C:");
    ASSERT_EQ(entries.size(), 3u);
    const unsigned icons[] = {fs.directoryIcon, fs.jpgIcon, fs.fileIcon};
    const RECT iconRects[] = {{0, 0, 70, 64}, {0, 0, 61, 73}, {0, 0, 61, 73}};
    const wchar_t* names[] = {L"Времена года", L"Лето.jpg", L"x"};
    // The start values lie beyond what a label can measure, so the first label replaces both.
    int widest = 0, narrowest = 1 << 20;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(Narrow(names[i]));
        const FileEntry& entry = *entries[i];
        EXPECT_EQ(entry.isFolder, i == 0 ? 1 : 0);
        EXPECT_EQ(static_cast<unsigned>(entry.icon->GetTexture()), icons[i]);
        EXPECT_EQ(entry.icon->GetRect(), iconRects[i]);
        EXPECT_EQ(entry.label->GetText(), names[i]);
        EXPECT_EQ(entry.label->GetTextColour(), 0xFF000000u);
        // The colour is checked on the characters too, not just as the label's general setting.
        EXPECT_EQ(entry.label->GetCharTextColour(0), 0xFF000000u);
        // The label's rectangle must equal the measured extent of its text, so that a container
        // can lay entries out by their rectangles.
        const RECT extent = entry.label->GetSourceRect();
        EXPECT_EQ(entry.label->GetRect(), (RECT{0, 0, extent.right, extent.bottom}));
        EXPECT_GT(extent.bottom, 0);
        widest = std::max(widest, entry.label->Width());
        narrowest = std::min(narrowest, entry.label->Width());
        EXPECT_EQ(entry.icon->GetParent(), nullptr);
        EXPECT_EQ(entry.label->GetParent(), nullptr);
    }
    EXPECT_GT(widest, 3 * narrowest);   // "Времена года" against "x": sized to the text, not to a constant
}

// Follows who owns an entry's controls: the entry until AttachTo, the container after it. The
// reference count on the icon's texture shows when a control is really gone, and a pixel on the
// screen shows that it is drawn.
TEST_F(XMLFileSystemIcons, EntryControlsBelongToTheEntryUntilAttached)
{
    const Drive drive(L"<Folder Name=\"C:\"><Folder Name=\"A\"/><File Name=\"b.txt\"/></Folder>");
    auto entries = drive.fs->ListFolder(L"C:");
    ASSERT_EQ(entries.size(), 2u);
    // One reference for the model and one for the entry's icon control.
    EXPECT_EQ(RefCount(L"DefaultDirectoryIcon"), 2);
    EXPECT_EQ(RefCount(L"DefaultFileTxtIcon"), 2);
    entries[1].reset();   // never attached: its controls go with it
    EXPECT_EQ(RefCount(L"DefaultFileTxtIcon"), 1);

    // An opaque pixel of the folder icon, to find it on the screen.
    g_engine->SyncCopy(drive.fs->directoryIcon);
    const TextureEntry* picture = g_engine->Entry(drive.fs->directoryIcon);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->HasCopy());
    // Searches the middle of the 70 by 64 picture, row 35 and columns 20 to 49. Only a fully
    // opaque pixel will do, since a translucent one would blend with what lies behind it and not
    // appear in its own colour.
    int px = -1, py = 35;
    std::uint32_t colour = 0;
    for (int x = 20; x < 50 && px < 0; ++x) {
        // Pixels take four bytes each and rows are sysPitch bytes apart, which need not be the
        // width times four.
        std::memcpy(&colour, &picture->sysCopy[static_cast<std::size_t>(py) * picture->sysPitch + x * 4], 4);
        if ((colour >> 24) == 0xFF)
            px = x;
    }
    // px is still -1 when no opaque pixel was found, and the screen positions below would mean
    // nothing.
    ASSERT_GE(px, 0);

    IMDialog* box = CreateDialog(window, 200, 150, 300, 300);
    Pass();
    // The dialog's corner at 200, 150, the icon's later place at 10, 20 inside it and the pixel's
    // place in the picture add up to the screen position. It must not have the icon's colour yet,
    // or finding that colour later would prove nothing.
    const std::uint32_t before = platform::headless::ReadFrame().At(200 + 10 + px, 150 + 20 + py);
    ASSERT_NE(before, colour);

    FileEntry& entry = *entries[0];
    // The pointers are kept apart from the record because the record is destroyed below while the
    // controls live on.
    IMControl* icon = entry.icon;
    IMControl* label = entry.label;
    entry.AttachTo(box, 0);
    EXPECT_TRUE(entry.IsAttached());
    EXPECT_EQ(icon->GetParent(), box);
    EXPECT_EQ(label->GetParent(), box);
    // Attached controls wait as pending until the next pass of the program makes them live, so
    // both states are checked around Pass().
    EXPECT_TRUE(box->IsPending(icon));
    EXPECT_TRUE(box->IsPending(label));
    entry.icon->MoveTo(10, 20);
    Pass();
    EXPECT_TRUE(box->IsLive(icon));
    EXPECT_TRUE(box->IsLive(label));
    EXPECT_EQ(platform::headless::ReadFrame().At(200 + 10 + px, 150 + 20 + py), colour);

    // Once attached, the container owns the controls: the record can go, they stay until the container
    // lets them go.
    entries[0].reset();
    // Destroying the record must not take the control along: it is still live and still holds its
    // reference beside the model's.
    EXPECT_TRUE(box->IsLive(icon));
    EXPECT_EQ(RefCount(L"DefaultDirectoryIcon"), 2);
    box->Close();
    Pass();
    // Closing the dialog and one more pass released the control; what remains is the model's own
    // reference.
    EXPECT_EQ(RefCount(L"DefaultDirectoryIcon"), 1);
}

// The model must also work with no engine running, as the plain tests above use it: entries are
// listed with their names, and their icon controls exist but have no texture.
TEST(XMLFileSystem, WithoutTheEngineEntriesStillCarryTheirNames)
{
    // This holds only if the tests that start the engine also take it down again.
    ASSERT_EQ(g_engine, nullptr);
    const Drive drive;
    EXPECT_EQ(drive.fs->jpgIcon, XMLFileSystem::kNoIcon);
    const auto entries = drive.fs->ListFolder(L"C:");
    ASSERT_FALSE(entries.empty());
    EXPECT_FALSE(entries[0]->icon->HasTexture());
    EXPECT_EQ(entries[0]->label->GetText(), L"A");
}

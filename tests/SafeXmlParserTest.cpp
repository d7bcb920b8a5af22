// The XML parser must read only the bytes it is given and fail cleanly on anything malformed.
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every node value and attribute value of the subtree, so that leaked outside text would show up.
void CollectText(const xercesc::DOMNode* node, std::wstring& out)
{
    // Walks the node, its following siblings and, through the call below, their children; a null
    // node ends each recursion. A document node has no siblings, so passing one covers its whole
    // tree and nothing else.
    for (; node != nullptr; node = node->getNextSibling()) {
        out += FromXmlString(node->getNodeValue());
        // Only elements have an attribute map; for text, comments and the document node this is
        // null.
        if (const xercesc::DOMNamedNodeMap* attributes = node->getAttributes()) {
            for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
                out += FromXmlString(attributes->item(i)->getNodeValue());
        }
        CollectText(node->getFirstChild(), out);
    }
}

// A temporary folder with files of known content, watched so that any opening of them is seen.
class OutsideFiles {
public:
    OutsideFiles()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("dorvelin-xml-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        Write("secret.txt", "SECRET-TEXT");
        Write("secret.dtd", "<!ENTITY leak \"SECRET-DTD\"><!ATTLIST Folder Extra CDATA \"SECRET-DEFAULT\">");
        // The watch starts only after both files are written, as their own opening would otherwise
        // count as an event. Non-blocking mode lets WasOpened return at once when nothing has
        // happened, instead of waiting for an event.
        watch_ = inotify_init1(IN_NONBLOCK);
        EXPECT_GE(watch_, 0);
        // Watching the folder also reports events on the files directly inside it.
        EXPECT_GE(inotify_add_watch(watch_, dir_.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    ~OutsideFiles()
    {
        ::close(watch_);
        fs::remove_all(dir_);
    }

    std::string Url(const char* name) const { return "file://" + (dir_ / name).string(); }

    bool WasOpened() const
    {
        char buffer[4096];
        // Reading takes the queued events away, so although the method is const, a second call
        // reports only what happened since the first. With an empty queue read returns -1, which
        // counts as not opened.
        const ssize_t n = ::read(watch_, buffer, sizeof buffer);
        return n > 0;
    }

private:
    // The stream is a temporary, so the file is flushed and closed by the end of the statement.
    void Write(const char* name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

    fs::path dir_;
    int watch_ = -1;
};

std::string Replace(std::string text, const std::string& mark, const std::string& by)
{
    // The search resumes behind the inserted text, so a replacement that contains the mark is not
    // replaced again. The mark must not be empty, or the loop would never end.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

}

TEST(SafeXmlParser, ReadsNothingOutsideTheDocument)
{
    const OutsideFiles files;
    struct Case {
        const char* what;
        std::string text;
        bool parses;   // documents without a type declaration parse, but must not pull anything in
    };
    // The @ marks stand for the files' URLs, which are known only at run time and are filled in
    // for each case below. In the expansion case each entity is ten times the one before: 10, 100,
    // 1000 and then 10000 characters for &d;.
    const std::vector<Case> cases = {
        {"external general entity",
         "<?xml version=\"1.0\"?><!DOCTYPE Folder [<!ENTITY ext SYSTEM \"@secret.txt\">]>"
         "<Folder Name=\"C:\">&ext;</Folder>",
         false},
        {"external DTD", "<!DOCTYPE Folder SYSTEM \"@secret.dtd\"><Folder Name=\"C:\">&leak;</Folder>", false},
        {"external DTD without references", "<!DOCTYPE Folder SYSTEM \"@secret.dtd\"><Folder Name=\"C:\"/>", false},
        {"public identifier", "<!DOCTYPE Folder PUBLIC \"-//X//Y//EN\" \"@secret.dtd\"><Folder/>", false},
        {"parameter entity",
         "<!DOCTYPE Folder [<!ENTITY % p SYSTEM \"@secret.dtd\"> %p;]><Folder Name=\"C:\">&leak;</Folder>", false},
        {"entity expansion bomb",
         "<!DOCTYPE Folder [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<Folder Name=\"&d;\"/>",
         false},
        {"schema location",
         "<Folder xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:noNamespaceSchemaLocation=\"@secret.dtd\" Name=\"C:\"/>",
         true},
        {"inclusion",
         "<Folder xmlns:xi=\"http://www.w3.org/2001/XInclude\" Name=\"C:\">"
         "<xi:include href=\"@secret.txt\" parse=\"text\"/></Folder>",
         true},
    };
    const SafeXmlParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        text = Replace(Replace(text, "@secret.txt", files.Url("secret.txt")), "@secret.dtd", files.Url("secret.dtd"));
        const XmlParseResult result = parser.ParseMemory(text, L"outside");
        EXPECT_EQ(static_cast<bool>(result.document), c.parses)
            << std::string(result.error.begin(), result.error.end());
        if (c.parses) {
            std::wstring all;
            // Starts at the document node, so text outside the root element is collected too.
            CollectText(result.document.get(), all);
            // Every planted text begins with capital SECRET, while the file names are in lower
            // case. The href and schema location attributes, which hold those names, therefore do
            // not match.
            EXPECT_EQ(all.find(L"SECRET"), std::wstring::npos);
        } else {
            EXPECT_FALSE(result.error.empty());
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the label given to ParseMemory.
            EXPECT_EQ(result.error.rfind(L"outside: ", 0), 0u);
        }
        // Checked in every round, which also empties the queue, so an opening is reported under
        // the case that caused it.
        EXPECT_FALSE(files.WasOpened());
    }
}

TEST(SafeXmlParser, MalformedInputFailsWithAMessage)
{
    // The explicit length of 21 keeps the bytes behind the embedded zero, where a plain literal
    // would end. In the UTF-8 case, C3 announces a two-byte character but 28 is no continuation
    // byte.
    const std::vector<std::string> cases = {
        "",
        "<",
        "<Folder Name=\"C:\">",
        "<Folder></Fold>",
        "<Folder Name=\"C:\" Name=\"D:\"/>",
        "<Folder/><Folder/>",
        "<Folder Name=\"&undefined;\"/>",
        "<Folder Name=\"C:\"><File Name=\"a\"></Folder>",
        std::string("<Folder Name=\"C:\x00\"/>", 21),
        "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><Folder/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Folder Name=\"\xC3\x28\"/>",
        "\xFF\xFE\x00<\x00",
        "plain text",
        "<?xml version=\"1.0\"?>",
    };
    const SafeXmlParser parser;
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const XmlParseResult result = parser.ParseMemory(text, L"broken");
        EXPECT_FALSE(result.document);
        EXPECT_EQ(result.error.rfind(L"broken: ", 0), 0u);
        // There must be a message behind the label, not the label alone.
        EXPECT_GT(result.error.size(), std::wstring(L"broken: ").size());
    }
}

TEST(SafeXmlParser, ReadsWindows1251FromMemoryAndFile)
{
    // "Лето" in Windows-1251.
    const std::string text = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n<Folder Name = \"\xCB\xE5\xF2\xEE\"/>";
    const SafeXmlParser parser;
    const XmlParseResult fromMemory = parser.ParseMemory(text, L"memory");
    ASSERT_TRUE(fromMemory.document) << std::string(fromMemory.error.begin(), fromMemory.error.end());
    EXPECT_EQ(FromXmlString(fromMemory.document.Root()->getAttribute(u"Name")), L"Лето");

    const fs::path path = fs::temp_directory_path() / ("dorvelin-xml-file-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(path, std::ios::binary) << text;
    const XmlParseResult fromFile = parser.ParseFile(path);
    // Removed before the assertion, which would leave the test on failure, and so that the same
    // path can serve as the missing file below.
    fs::remove(path);
    ASSERT_TRUE(fromFile.document);
    EXPECT_EQ(FromXmlString(fromFile.document.Root()->getAttribute(u"Name")), L"Лето");

    const XmlParseResult missing = parser.ParseFile(path);
    EXPECT_FALSE(missing.document);
    EXPECT_NE(missing.error.find(path.wstring()), std::wstring::npos);
}

TEST(SafeXmlParser, DocumentOutlivesTheParserAndTheLibrarysOtherUsers)
{
    XmlDocument document;
    {
        const SafeXmlParser parser;
        // The input string and the parse result are temporaries that end with this statement, and
        // the parser ends with the block, so the document must depend on none of them.
        document = parser.ParseMemory(std::string("<Folder Name=\"C:\"><File Name=\"a\"/></Folder>"), L"m").document;
    }
    // Here nothing else holds the library initialised; the document must still be intact.
    ASSERT_TRUE(document);
    EXPECT_EQ(FromXmlString(document.Root()->getAttribute(u"Name")), L"C:");
    // The markup has no white space between the tags, so the first child is the File element and
    // not a text node.
    EXPECT_EQ(FromXmlString(document.Root()->getFirstChild()->getAttributes()->item(0)->getNodeValue()), L"a");
    document.Reset();
    EXPECT_FALSE(document);
}

TEST(SafeXmlParser, NestingBeyondTheLimitIsRefusedHoweverTheInnermostElementIsWritten)
{
    // `depth` elements, each inside the one before; the innermost one empty (<b/>) or with an end tag.
    const auto nested = [](int depth, bool emptyInnermost) {
        std::string text;
        // Adds depth - 1 outer elements, as the innermost makes up the last level: depth 3 with an
        // empty innermost gives <a><a><b/></a></a>.
        for (int i = 1; i < depth; ++i)
            text += "<a>";
        text += emptyInnermost ? "<b/>" : "<b></b>";
        for (int i = 1; i < depth; ++i)
            text += "</a>";
        return text;
    };
    struct Case {
        int depth;
        bool emptyInnermost;
        bool parses;
    };
    constexpr int kMax = SafeXmlParser::kMaxDepth;
    // So deep that writing it back overflowed the stack in the library's writer.
    constexpr int kOverflowing = 100000;
    // The limit itself must parse and one level more must fail, in both ways of writing the
    // innermost element.
    const Case cases[] = {
        {kMax, false, true},     {kMax, true, true},           {kMax + 1, false, false},
        {kMax + 1, true, false}, {kOverflowing, false, false},
    };
    // One parser serves all cases, so a refused document must not spoil the next parse; the wide
    // table is read after the deepest one was refused.
    const SafeXmlParser parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << (c.emptyInnermost ? " with an empty innermost" : ""));
        const XmlParseResult result = parser.ParseMemory(nested(c.depth, c.emptyInnermost), L"deep");
        EXPECT_EQ(static_cast<bool>(result.document), c.parses);
        if (!c.parses) {
            // The number is written out here and does not follow kMaxDepth, so changing the limit
            // means looking at this text as well.
            EXPECT_NE(result.error.find(L"nested more than 256 levels"), std::wstring::npos)
                << std::string(result.error.begin(), result.error.end());
        }
    }

    // Many elements side by side are no nesting: a long table still reads.
    std::string wide = "<Table>";
    // Gives 40001 elements, far more than the limit, but only three levels deep.
    for (int i = 0; i < 20000; ++i)
        wide += "<Row><Cell/></Row>";
    wide += "</Table>";
    EXPECT_TRUE(parser.ParseMemory(wide, L"wide").document);
}

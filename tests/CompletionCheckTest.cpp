// The completion check on the stored trees: equality is inclusion both ways by tag and name at the same
// places, in any order; and the done button, which sounds the error for a wrong tree and praises a right one.
#include "graphics/IMResourceManager.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceNames.h"
#include "support/ExerciseProgram.h"
#include "vfs/XMLFileSystem.h"
#include "xml/SafeXmlParser.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <functional>

namespace {

// The resource's name serves twice, as the key it is looked up by and as the label handed to the
// parser. A function that returns a value can't use ASSERT, so a tree that doesn't parse is
// reported here and comes back as a null document.
XmlDocument Tree(const wchar_t* name)
{
    XmlParseResult parsed = SafeXmlParser().ParseMemory(platform::FindEmbeddedResource(name), name);
    EXPECT_TRUE(parsed.document) << "tree does not parse";
    return std::move(parsed.document);
}

// One inclusion isn't enough: a tree with an extra folder still includes the tree without it, and
// only the question asked the other way round tells them apart.
bool Equal(const XmlDocument& a, const XmlDocument& b)
{
    return Includes(a.Root(), b.Root()) && Includes(b.Root(), a.Root());
}

// The first element under `parent` named `name`.
xercesc::DOMElement* Child(xercesc::DOMElement* parent, const char16_t* name)
{
    // Looks at direct children only, so a deeper element takes one call per level. Text between
    // elements is a child node too, which is why the node type is tested before the cast. Null
    // when no name matches.
    for (xercesc::DOMNode* n = parent->getFirstChild(); n; n = n->getNextSibling())
        if (n->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
            std::u16string(static_cast<xercesc::DOMElement*>(n)->getAttribute(u"Name")) == name)
            return static_cast<xercesc::DOMElement*>(n);
    return nullptr;
}

}

TEST(CompletionCheck, StoredTreesCompareByPlaceAndNameInAnyOrder)
{
    // `edit` changes the `begin` tree before the comparison and may be null; `expected` is
    // compared as stored.
    struct Case {
        const char* what;
        const wchar_t* begin;
        const wchar_t* expected;
        std::function<void(xercesc::DOMDocument*)> edit;
        bool equal;
    };
    auto addFolder = [](const char16_t* name) {
        // The name is captured by copy, because the inner function runs long after addFolder has
        // returned.
        return [name](xercesc::DOMDocument* d) {
            xercesc::DOMElement* folder = d->createElement(u"Folder");
            folder->setAttribute(u"Name", name);
            d->getDocumentElement()->appendChild(folder);
        };
    };
    const Case cases[] = {
        {"untouched start of task 1", L"T1", L"T2", nullptr, false},
        {"the same tree", L"T2", L"T2", nullptr, true},
        {"another order of the same files", L"T3a", L"T3", nullptr, true},
        {"one extra empty folder", L"T4", L"T4", addFolder(u"Новая папка"), false},
        {"an old folder of task 3 left, even empty", L"T4", L"T4", addFolder(u"Звуки"), false},
        {"a name differing in letter case", L"T4", L"T4",
         [](xercesc::DOMDocument* d) {
             // One step per level: the folder, then the file in it. Only the extension's case
             // changes, which is enough to make the trees differ.
             Child(Child(d->getDocumentElement(), u"JPG"), u"001.jpg")->setAttribute(u"Name", u"001.JPG");
         },
         false},
        {"any file may take any number", L"T4", L"T4",
         [](xercesc::DOMDocument* d) {
             xercesc::DOMElement* txt = Child(d->getDocumentElement(), u"TXT");
             // The file is taken out and put back at the end of the same folder, so its place and
             // name stay as they were and only the order can change.
             txt->appendChild(txt->removeChild(Child(txt, u"001.txt")));
         },
         true},
    };
    // Both trees are parsed anew for each case: an edit never reaches the next case, and comparing
    // T4 with T4 compares two separate documents.
    for (const Case& c : cases) {
        XmlDocument begin = Tree(c.begin);
        const XmlDocument expected = Tree(c.expected);
        if (c.edit)
            c.edit(begin.get());
        EXPECT_EQ(Equal(begin, expected), c.equal) << c.what;
    }
}

class DoneButton : public ExerciseProgram {};

TEST_F(DoneButton, WrongTreeSoundsTheErrorAndARightOnePraisesAndMovesOn)
{
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    IMDialogBase<IMEmptyView>* task = TaskScreen();
    ASSERT_NE(task, nullptr);
    // Pressed twice to show that one refusal doesn't use up the button: the second press has to
    // sound the error and keep the same screen as well.
    for (int press = 0; press < 2; ++press) {
        Click(Button(kDoneButton));
        // The stream is reached by opening the sound again under its name, so the check relies on
        // getting the stream the button started.
        CSoundStream* error = g_engine->Sound().FindStream(g_engine->Sound().OpenSound(kNotDoneSound));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->IsPlaying()) << "press " << press;
        EXPECT_EQ(TaskScreen(), task) << "the child goes on working";
        Wait(700);
    }
    // The right tree, as the example window holds it: the cloud and the animation, then the next task.
    app->CheckTask(app->exampleDocument.Root(), app->exampleDocument.Root());
    Pass();
    // The cloud is known by its texture's name. A picture without a texture, or with one the
    // engine has no entry for, counts as no match.
    EXPECT_NE(Find<IMStaticPictureBase<IMTextureView>>([](IMStaticPictureBase<IMTextureView>* p) {
                  const TextureEntry* e =
                      p->HasTexture() ? g_engine->Entry(static_cast<unsigned>(p->GetTexture())) : nullptr;
                  return e && e->name == L"oblako_png";
              }),
              nullptr);
    EXPECT_EQ(TaskScreen(), task) << "the task stays under the praise";
    Click(Button(kDoneButton));
    EXPECT_EQ(TaskScreen(), task) << "a praised task takes no second check";
    Wait(4500);
    ASSERT_NE(TaskScreen(), nullptr);
    EXPECT_NE(TaskScreen(), task);
    EXPECT_EQ(app->currentTaskName, L"Dialog3");
    EXPECT_EQ(rows.size(), 2u);
}

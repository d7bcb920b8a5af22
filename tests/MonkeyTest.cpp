// A child who clicks everywhere: seeded random pointer moves, presses and releases of either button, double
// clicks, drags, wheel turns, the hot keys and typed Cyrillic, over the whole program. After every event the
// program still runs (or has ended by one of its own exits, and is started again) and the running task's
// drive is still a tree of folders and files under "C:".
#include "support/ExerciseProgram.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <random>
#include <string>

namespace {

// Every element is a folder or a file, files hold nothing, and every item has a name.
std::string TreeFault(const xercesc::DOMElement* element, bool root)
{
    const std::u16string tag(element->getTagName());
    const std::u16string name(element->getAttribute(u"Name"));
    if (root && (tag != u"Folder" || name != u"C:"))
        return "the root is no longer the folder C:";
    if (name.empty())
        return "an item without a name";
    for (const xercesc::DOMNode* n = element->getFirstChild(); n; n = n->getNextSibling()) {
        if (n->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
            continue;
        if (tag != u"Folder")
            return "a file holds an item";
        const std::string fault = TreeFault(static_cast<const xercesc::DOMElement*>(n), false);
        if (!fault.empty())
            return fault;
    }
    const std::u16string kind = tag;
    if (kind != u"Folder" && kind != u"File")
        return "an item of another kind";
    return "";
}

class Monkey : public ExerciseProgram, public testing::WithParamInterface<unsigned> {
protected:
    // One random event; false when the program has ended.
    bool Step(std::mt19937& random)
    {
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const POINT p{pick(800), pick(600)};
        static const UINT keys[] = {VK_F1,  VK_F2,     VK_F12,  VK_ESCAPE, VK_RETURN, VK_SPACE, VK_BACK,
                                    VK_DELETE, VK_LEFT, VK_RIGHT, 'X',      'C',       'V',      'A',
                                    'I',    VK_UP,     VK_DOWN, VK_TAB};
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            platform::headless::PushMouseMove(p.x, p.y);
            break;
        case 3:
        case 4: {
            const int button = 1 + pick(2);
            platform::headless::PushMouseButton(button, true, p.x, p.y);
            platform::headless::PushMouseButton(button, false, p.x, p.y);
            break;
        }
        case 5: {   // a drag with either button
            const int button = 1 + pick(2);
            platform::headless::PushMouseMove(p.x, p.y);
            platform::headless::PushMouseButton(button, true, p.x, p.y);
            if (!Pass())
                return false;
            const POINT q{pick(800), pick(600)};
            platform::headless::PushMouseMove((p.x + q.x) / 2, (p.y + q.y) / 2);
            if (!Pass())
                return false;
            platform::headless::PushMouseMove(q.x, q.y);
            platform::headless::PushMouseButton(button, false, q.x, q.y);
            break;
        }
        case 6:   // a double click
            for (int i = 0; i < 2; ++i) {
                platform::headless::PushMouseButton(1, true, p.x, p.y);
                platform::headless::PushMouseButton(1, false, p.x, p.y);
            }
            break;
        case 7:
            platform::headless::PushMouseWheel(pick(2) ? 1 : -1);
            break;
        case 8:
        case 9: {
            const bool ctrl = pick(3) == 0;
            const UINT key = keys[pick(static_cast<int>(std::size(keys)))];
            if (ctrl)
                platform::headless::PushKey(VK_CONTROL, true);
            platform::headless::PushKey(key, true);
            platform::headless::PushKey(key, false);
            if (ctrl)
                platform::headless::PushKey(VK_CONTROL, false);
            break;
        }
        case 10:
            platform::headless::PushText(pick(2) ? "Ёж" : "а1.txt");
            break;
        default:   // time goes by: videos, praise, blinking
            clock->AdvanceMs(static_cast<std::int64_t>(200 + pick(3000)));
            break;
        }
        clock->AdvanceMs(static_cast<std::int64_t>(pick(400)));
        return Pass();
    }
};

}

TEST_P(Monkey, ClicksEverywhereAndTheProgramAndItsDriveSurvive)
{
    std::mt19937 random(GetParam());
    int restarts = 0, inTasks = 0;
    for (int event = 0; event < 1500; ++event) {
        if (!Step(random)) {
            // One of the program's own exits was hit: start it again, as a child would.
            ++restarts;
            TearDown();
            SetUp();
            continue;
        }
        if (App::Current() && TaskScreen() && app->beginDocument) {
            ++inTasks;
            const std::string fault = TreeFault(app->beginDocument.Root(), true);
            ASSERT_EQ(fault, "") << "seed " << GetParam() << ", event " << event;
        }
    }
    RecordProperty("restarts", restarts);
    RecordProperty("eventsInTasks", inTasks);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, testing::Values(1u, 2u, 3u));

// Menus driven by real pointer events: row layout and widening, the highlight following the pointer
// with its gaps and margins, clicks of every button running the row's command once, greyed rows that
// run nothing, items found by their text, and the built-in pictures' references.
#include "gui/IMBuiltInTexture.h"
#include "gui/IMMenu.h"
#include "support/HeadlessProgram.h"
#include "support/Pictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>

using platform::headless::PushMouseButton;
using platform::headless::PushMouseMove;
using platform::headless::ReadFrame;

namespace {

constexpr std::uint32_t kFrameBlue = 0xFF010A22;   // the highlight's opaque frame
constexpr int kLeft = 100;
constexpr int kTop = 100;

struct Row {
    const wchar_t* text;
    const wchar_t* icon;
};
constexpr std::array<Row, 3> kRows{
    {{L"Вырезать", L"MenuIconCut"}, {L"Копировать", L"MenuIconCopy"}, {L"Вставить", L"MenuIconPaste"}}};

int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

class Menus : public HeadlessProgram {
protected:
    void SetUp() override
    {
        HeadlessProgram::SetUp();
        menu = new IMMenu(window, L"Edit", 0);
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            IMMenuItem* item = CreateItem(menu, kRows[i].text);
            GiveIcon(item, kRows[i].icon);
            item->ConnectSelect([this, i] {
                ++runs[i];
                return 0L;
            });
        }
        Place(menu, kLeft, kTop);
        Pass();
    }
    // As the owners do it: the icon takes its own reference, the registration's goes.
    static void GiveIcon(IMMenuItem* item, const std::wstring& texture)
    {
        const IMBuiltInTexture registration(texture);
        item->icon->SetTexture(texture);
    }
    static void Place(IMMenu* m, int x, int y)
    {
        m->SetRect(m->GetSourceRect());
        m->MoveTo(x, y);
    }
    int Width() { return menu->GetRect().right - menu->GetRect().left; }
    // Pointer and buttons at a point given relative to the menu's top-left corner.
    void MoveIn(int dx, int dy)
    {
        PushMouseMove(kLeft + dx, kTop + dy);
        Pass();
    }
    void ClickIn(int button, int dx, int dy)
    {
        MoveIn(dx, dy);
        PushMouseButton(button, true, kLeft + dx, kTop + dy);
        Pass();
        PushMouseButton(button, false, kLeft + dx, kTop + dy);
        Pass();
    }
    bool HighlightHidden()
    {
        return menu->maskLeft->IsHidden() && menu->maskMiddle->IsHidden() && menu->maskRight->IsHidden();
    }
    static std::wstring TextureName(IMTextureView* view)
    {
        return g_engine->Entry(static_cast<unsigned>(view->GetTexture()))->name;
    }
    // The darkest red channel drawn inside a control of the menu.
    static int DarkestRed(const platform::headless::Frame& frame, const RECT& local)
    {
        int darkest = 255;
        for (int y = local.top; y < local.bottom; ++y)
            for (int x = local.left; x < local.right; ++x)
                darkest = std::min(darkest, Channel(frame.At(kLeft + x, kTop + y), 16));
        return darkest;
    }
    static bool SameRegion(const platform::headless::Frame& a, const platform::headless::Frame& b, const RECT& r)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (a.At(x, y) != b.At(x, y))
                    return false;
        return true;
    }

    IMMenu* menu = nullptr;
    std::array<int, kRows.size()> runs{};
};

}

TEST_F(Menus, RowsStackAndALaterWiderLabelWidensEveryNameBackground)
{
    int widest = 0;
    for (const auto& item : menu->items)
        widest = std::max(widest, item->label->Width());
    EXPECT_EQ(menu->GetSourceRect(), (RECT{0, 0, widest + 80, 105}));
    for (int i = 0; i < 3; ++i) {
        const IMMenuItem& item = *menu->items[static_cast<std::size_t>(i)];
        const int top = 35 * i;
        EXPECT_EQ(item.iconBack->GetRect(), (RECT{0, top, 39, top + 35}));
        EXPECT_EQ(item.icon->GetRect(), (RECT{5, top + 3, 34, top + 32}));
        EXPECT_EQ(item.nameBack->GetRect(), (RECT{39, top, widest + 80, top + 35}));
        EXPECT_EQ(item.label->GetPosition().x, 57);
        EXPECT_EQ(item.label->GetPosition().y, top + (35 - item.label->Height()) / 2);
        EXPECT_EQ(item.label->GetText(), kRows[static_cast<std::size_t>(i)].text);
        EXPECT_EQ(TextureName(item.iconBack), L"MenuIconBackGround");
        EXPECT_EQ(TextureName(item.nameBack), L"MenuNameBackGround");
        EXPECT_EQ(TextureName(item.icon), kRows[static_cast<std::size_t>(i)].icon);
    }
    // On screen: the icon column's light end at the left, the name background right of the labels.
    const auto frame = ReadFrame();
    EXPECT_LE(std::abs(Channel(frame.At(kLeft, kTop + 17), 0) - 239), 3);
    EXPECT_EQ(frame.At(kLeft + widest + 75, kTop + 17), 0xFFEBEFEFu);

    IMMenuItem* wide = CreateItem(menu, L"Переименовать (F2) и ещё немного");
    const int wider = wide->label->Width() + 80;
    ASSERT_GT(wider, widest + 80);
    EXPECT_EQ(menu->GetSourceRect(), (RECT{0, 0, wider, 140}));
    for (const auto& item : menu->items)
        EXPECT_EQ(item->nameBack->GetRect().right, wider);
    CreateItem(menu, L"Да");   // a narrower label changes no width
    EXPECT_EQ(menu->GetSourceRect(), (RECT{0, 0, wider, 175}));
    EXPECT_EQ(menu->items[0]->nameBack->GetRect().right, wider);
}

TEST_F(Menus, HighlightFollowsThePointerAndSkipsRowGapsAndSideMargins)
{
    // A fresh menu shows no part of the highlight, not even where its pictures start.
    EXPECT_TRUE(HighlightHidden());
    EXPECT_NE(ReadFrame().At(kLeft, kTop), kFrameBlue);

    const int w = Width();
    struct Case {
        int dx, dy, row;
    };
    const std::vector<Case> cases{
        {20, 17, 0},  {20, 52, 1},  {20, 87, 2},                                     // row centres
        {20, 2, -1},  {20, 3, 0},   {20, 31, 0},    {20, 32, -1},    {20, 34, -1},   // row 0's top and bottom gaps
        {20, 35, -1}, {20, 37, -1}, {20, 38, 1},    {20, 104, -1},                   // between rows, last row
        {4, 17, -1},  {5, 17, 0},   {w - 5, 17, 0}, {w - 4, 17, -1},                 // side margins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.dx << ", " << c.dy);
        MoveIn(20, c.row == 1 ? 87 : 52);   // start from another highlighted row
        ASSERT_FALSE(HighlightHidden());
        MoveIn(c.dx, c.dy);
        const auto frame = ReadFrame();
        EXPECT_EQ(menu->HighlightedRow(), c.row);
        if (c.row < 0) {
            EXPECT_TRUE(HighlightHidden());
            for (int row = 0; row < 3; ++row)
                EXPECT_NE(frame.At(kLeft + 4, kTop + 35 * row + 17), kFrameBlue);
            continue;
        }
        const int top = 35 * c.row + 2;
        EXPECT_EQ(menu->maskLeft->GetRect(), (RECT{4, top, 6, top + 31}));
        EXPECT_EQ(menu->maskMiddle->GetRect(), (RECT{6, top, w - 4, top + 31}));
        EXPECT_EQ(menu->maskRight->GetRect(), (RECT{w - 6, top, w - 4, top + 31}));
        // The frame runs 4 pixels inside each side and 2 inside the row's top and bottom.
        const int mid = kTop + top + 15;
        EXPECT_EQ(frame.At(kLeft + 4, mid), kFrameBlue);
        EXPECT_NE(frame.At(kLeft + 3, mid), kFrameBlue);
        EXPECT_EQ(frame.At(kLeft + w - 5, mid), kFrameBlue);
        EXPECT_NE(frame.At(kLeft + w - 4, mid), kFrameBlue);
        EXPECT_EQ(frame.At(kLeft + w - 20, kTop + top), kFrameBlue);
        EXPECT_EQ(frame.At(kLeft + w - 20, kTop + top + 30), kFrameBlue);
        EXPECT_NE(frame.At(kLeft + w - 20, kTop + top - 1), kFrameBlue);
        // Inside the frame the name background turns orange.
        const std::uint32_t tinted = frame.At(kLeft + w - 20, mid);
        EXPECT_GT(Channel(tinted, 16), Channel(tinted, 0) + 15);
    }

    // Leaving the menu leaves the highlight where it was.
    MoveIn(20, 87);
    PushMouseMove(700, 500);
    Pass();
    EXPECT_EQ(menu->HighlightedRow(), 2);
    EXPECT_EQ(ReadFrame().At(kLeft + 4, kTop + 87), kFrameBlue);
}

TEST_F(Menus, AClickOfAnyButtonRunsTheRowsCommandOnce)
{
    struct Case {
        int button;   // 1 first, 2 second, 3 middle
        int row;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{2, 0}}) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " on row " << c.row);
        auto expected = runs;
        ++expected[static_cast<std::size_t>(c.row)];
        ClickIn(c.button, 30, 35 * c.row + 17);
        EXPECT_EQ(runs, expected);
    }
    // Gaps, margins and the space below the last row run nothing.
    const auto before = runs;
    const std::vector<std::pair<int, int>> nowhere{{30, 1}, {30, 33}, {2, 17}, {Width() - 2, 52}, {30, 106}};
    for (auto [dx, dy] : nowhere)
        ClickIn(1, dx, dy);
    EXPECT_EQ(runs, before);

    // A row without a command is simply not run.
    CreateItem(menu, L"Ничего");
    Place(menu, kLeft, kTop);
    Pass();
    ClickIn(1, 30, 35 * 3 + 17);
    EXPECT_EQ(runs, before);
}

TEST_F(Menus, ADisabledRowIsGreyNeverHighlightedAndRunsNothingUntilEnabled)
{
    MoveIn(20, 1);   // a gap: no highlight anywhere
    const auto enabledFrame = ReadFrame();
    IMMenuItem& copy = *menu->items[1];
    const RECT labelRect = copy.label->GetRect();
    EXPECT_LT(DarkestRed(enabledFrame, labelRect), 0x30);

    // An opaque pixel of the icon's own picture, to see it drawn at half strength.
    const TextureEntry& iconEntry = *g_engine->Entry(static_cast<unsigned>(copy.icon->GetTexture()));
    const pictures::Image iconPixels = pictures::EntryPixels(iconEntry);
    int u = -1, v = -1;
    for (int y = 0; y < 29 && u < 0; ++y)
        for (int x = 0; x < 29 && u < 0; ++x) {
            const std::uint32_t p = pictures::PixelAt(iconPixels, x, y);
            if ((p >> 24) == 0xFF && Channel(p, 16) + Channel(p, 8) + Channel(p, 0) > 200) {
                u = x;
                v = y;
            }
        }
    ASSERT_GE(u, 0);
    const std::uint32_t texel = pictures::PixelAt(iconPixels, u, v);
    const int sx = kLeft + 5 + u, sy = kTop + 35 + 3 + v;
    EXPECT_EQ(enabledFrame.At(sx, sy) & 0xFFFFFF, texel & 0xFFFFFF);

    menu->DisableItem(L"Копировать");
    Pass();
    EXPECT_FALSE(copy.enabled);
    EXPECT_EQ(copy.icon->GetColour(), 0xFF808080u);
    for (int i = 0; i < copy.label->GlyphCount(); ++i)
        EXPECT_EQ(copy.label->GetCharTextColour(i), 0xFF808080u);
    const auto disabledFrame = ReadFrame();
    for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(Channel(disabledFrame.At(sx, sy), shift) - Channel(texel, shift) * 128 / 255), 2);
    const int grey = DarkestRed(disabledFrame, labelRect);
    EXPECT_GE(grey, 0x70);
    EXPECT_LE(grey, 0x90);

    MoveIn(30, 52);
    EXPECT_TRUE(HighlightHidden());
    ClickIn(1, 30, 52);
    ClickIn(2, 30, 52);
    EXPECT_EQ(runs[1], 0);
    MoveIn(30, 17);   // the rows around it still highlight
    EXPECT_EQ(menu->HighlightedRow(), 0);

    menu->EnableItem(L"Копировать");
    MoveIn(20, 1);
    EXPECT_TRUE(copy.enabled);
    EXPECT_EQ(copy.icon->GetColour(), 0xFFFFFFFFu);
    const RECT rowOnScreen{kLeft, kTop + 35, kLeft + Width(), kTop + 70};
    EXPECT_TRUE(SameRegion(ReadFrame(), enabledFrame, rowOnScreen));
    ClickIn(1, 30, 52);
    EXPECT_EQ(runs[1], 1);
}

TEST_F(Menus, DisablingTheHighlightedRowTakesTheHighlightAway)
{
    MoveIn(30, 52);
    ASSERT_EQ(menu->HighlightedRow(), 1);
    menu->DisableItem(L"Вставить");   // another row: the highlight stays
    EXPECT_EQ(menu->HighlightedRow(), 1);
    menu->DisableItem(L"Копировать");
    Pass();
    EXPECT_TRUE(HighlightHidden());
    EXPECT_NE(ReadFrame().At(kLeft + 4, kTop + 52), kFrameBlue);
}

TEST_F(Menus, ItemsAreFoundByTheirTextAlone)
{
    MoveIn(20, 1);
    const auto before = ReadFrame();
    menu->DisableItem(L"Удалить");   // no such row
    menu->DisableItem(L"Копировать ");
    EXPECT_FALSE(window->IsDirty());
    for (const auto& item : menu->items)
        EXPECT_TRUE(item->enabled);
    Pass();
    EXPECT_EQ(ReadFrame().pixels, before.pixels);

    auto* shared = new IMMenu(window, L"", 0);
    for (const wchar_t* text : {L"Да", L"Нет", L"Да"})
        CreateItem(shared, text);
    shared->DisableItem(L"Да");
    EXPECT_FALSE(shared->items[0]->enabled);
    EXPECT_TRUE(shared->items[1]->enabled);
    EXPECT_FALSE(shared->items[2]->enabled);
    EXPECT_EQ(shared->items[2]->icon->GetColour(), 0xFF808080u);
    EXPECT_EQ(shared->items[1]->icon->GetColour(), 0xFFFFFFFFu);
    shared->EnableItem(L"Да");
    EXPECT_TRUE(shared->items[0]->enabled && shared->items[2]->enabled);
}

TEST_F(Menus, ACommandThatClosesItsMenuRunsOnceAndTheMenuGoes)
{
    int closes = 0;
    menu->items[0]->ConnectSelect([&] {
        ++closes;
        menu->Close();
        return 0L;
    });
    ClickIn(2, 30, 17);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(runs[0], 1);
    EXPECT_FALSE(window->IsLive(menu));
    ClickIn(2, 30, 17);   // nothing is there any more
    EXPECT_EQ(closes, 1);
}

TEST_F(Menus, ItemsJoinOneMenuOnceAndThePicturesLeaveWithTheMenu)
{
    IMMenuItem* first = menu->items[0].get();
    EXPECT_EQ(AddItem(menu, first), nullptr);
    EXPECT_EQ(menu->items.size(), 3u);
    EXPECT_EQ(menu->GetSourceRect().bottom, 105);

    // An item that never joins a menu deletes its own controls and their references.
    const unsigned back = g_engine->FindTexture(L"MenuIconBackGround");
    const int held = g_engine->Entry(back)->refCount;
    {
        const IMMenuItem loose(L"Отдельно");
        EXPECT_EQ(g_engine->Entry(back)->refCount, held + 1);
    }
    EXPECT_EQ(g_engine->Entry(back)->refCount, held);

    // Only the views hold the menu's pictures, so they all leave the table with the menu.
    menu->Close();
    Pass();
    for (const wchar_t* name : {L"MenuIconBackGround", L"MenuNameBackGround", L"MenuMaskLeft", L"MenuMaskMiddle",
                                L"MenuMaskRight", L"MenuIconCut", L"MenuIconCopy", L"MenuIconPaste"})
        EXPECT_EQ(g_engine->FindTexture(name), g_engine->SlotCount()) << name;
}

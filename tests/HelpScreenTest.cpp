// The help after the instruction video, as a child who never presses Esc meets it: it stands on the screens'
// own background, not on the video's last picture; it says in words, beside the blinking bar, to press
// Space; and a click on the pictured space bar starts the task as Space does, while a click elsewhere on
// the keyboard does nothing.
#include "exercise/ScreenText.h"
#include "graphics/IMResourceManager.h"
#include "gui/IMTextureView.h"
#include "support/ExerciseProgram.h"

#include <algorithm>
#include <cstdlib>

namespace {

class HelpScreen : public ExerciseProgram {
protected:
    using Picture = IMStaticPictureBase<IMTextureView>;
    Picture* PictureOf(const std::wstring& texture)
    {
        return Find<Picture>([&](Picture* p) {
            const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(p->GetTexture()));
            return p->HasTexture() && e && e->name == texture;
        });
    }
    static RECT OnScreen(IMControl* c)
    {
        const RECT r = c->GetRect();
        const POINT p = Screen(c->GetParent(), r.left, r.top);
        return RECT{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    }
    // The video played out, with nothing pressed: the help's space bar shows.
    Picture* ToTheHelp()
    {
        Picture* bar = nullptr;
        for (int t = 0; t < 600 && !bar; ++t) {
            Wait(200, 100);
            bar = PictureOf(L"KEYSPACE");
        }
        return bar;
    }
    static int ChannelsApart(std::uint32_t a, std::uint32_t b)
    {
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
        return worst;
    }
};

}

TEST_F(HelpScreen, StandsOnTheBackgroundSaysToPressSpaceAndTakesAClickOnThePicturedSpaceBar)
{
    // The screens' background as the start screen shows it where it has no text (the background is a
    // vertical gradient, so a point of the same row stands for the help's middle); the video's last picture
    // has its exit menu in the middle.
    Move(POINT{790, 590});
    Passes(2);
    const std::pair<POINT, POINT> bare[] = {
        {{400, 250}, {90, 250}}, {{400, 300}, {90, 300}}, {{760, 300}, {760, 300}}, {{60, 560}, {60, 560}}};
    std::vector<std::uint32_t> background;
    for (const auto& [help, start] : bare)
        background.push_back(platform::headless::ReadFrame().At(start.x, start.y));

    Press(VK_RETURN);
    Picture* bar = ToTheHelp();
    ASSERT_NE(bar, nullptr) << "the help comes when the video ends";
    Passes(2);
    SaveFrame("help-after-the-video");
    const auto frame = platform::headless::ReadFrame();
    for (std::size_t i = 0; i < std::size(bare); ++i)
        EXPECT_LE(ChannelsApart(frame.At(bare[i].first.x, bare[i].first.y), background[i]), 6)
            << "the screens' background at " << bare[i].first.x << "," << bare[i].first.y
            << ", not the video's last picture";

    ScreenText* line = Text(L"Нажми пробел, чтобы начать");
    ASSERT_NE(line, nullptr) << "the help says what to do";
    EXPECT_EQ(line->GetFontSize(), 18) << "in the start screen's style";
    EXPECT_TRUE(line->GetBold());
    EXPECT_EQ(line->GetCharTextColour(0), kScreenTextColour);
    const RECT words = OnScreen(line), marker = OnScreen(bar), keyboard = OnScreen(PictureOf(L"KEYBOARDPIC"));
    const RECT mouse = OnScreen(PictureOf(L"MOUSE"));
    // Just below the keyboard's drawing (its picture is see-through below its bottom edge), under the bar.
    EXPECT_GE(words.top, marker.bottom + 20) << "below the keyboard's last row";
    EXPECT_LE(words.top - marker.bottom, 70) << "beside the bar";
    EXPECT_LE(std::abs((words.left + words.right) / 2 - (marker.left + marker.right) / 2), 2) << "under the bar";
    EXPECT_TRUE(words.top >= mouse.bottom || words.right <= mouse.left) << "the words cover not the mouse";
    EXPECT_LE(words.bottom, 600);
    long ink = 0;
    for (int y = words.top; y < words.bottom; ++y)
        for (int x = words.left; x < words.right; ++x)
            ink += ChannelsApart(frame.At(x, y), kScreenTextColour) < 40;
    EXPECT_GT(ink, 100) << "the words are drawn";

    // A click on a letter key is no Space.
    Click(POINT{keyboard.left + 60, marker.top - 60});
    Passes(2);
    EXPECT_EQ(TaskScreen(), nullptr);
    // The bar blinks; the space key under it takes the click whether the bar shows or not.
    for (int t = 0; t < 60 && !bar->IsHidden(); ++t)
        Wait(20, 20);
    ASSERT_TRUE(bar->IsHidden());
    Click(POINT{marker.left + 10, (marker.top + marker.bottom) / 2});
    Pass();
    EXPECT_NE(TaskScreen(), nullptr) << "the click on the space bar starts the first task";
    EXPECT_FALSE(app->instructionShowing);
}

// The praise for a solved task as the child sees it: the cloud, and the animation playing on it.
#include "graphics/IMResourceManager.h"
#include "gui/IMTextureView.h"
#include "media/IMAnimationBase.h"
#include "support/ExerciseProgram.h"

#include <algorithm>
#include <cstdlib>

class Praise : public ExerciseProgram {};

TEST_F(Praise, AnimationPlaysInFrontOfTheCloud)
{
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    std::srand(1);
    app->ShowPraiseAt(137, 100);
    Pass();
    auto* cloud = Find<IMStaticPictureBase<IMTextureView>>([](IMStaticPictureBase<IMTextureView>* p) {
        const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(p->GetTexture()));
        return p->HasTexture() && e && e->name == L"oblako_png";
    });
    auto* animation = Find<IMAnimationBase<IMTheoraView>>([](IMAnimationBase<IMTheoraView>*) { return true; });
    ASSERT_NE(cloud, nullptr);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->GetParent(), cloud->GetParent());
    const auto order = static_cast<IMDialogBase<IMEmptyView>*>(cloud->GetParent())->Children();
    auto place = [&order](IMControl* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    EXPECT_LT(place(cloud), place(animation)) << "the animation is drawn after the cloud";

    // A second into it, the animation's rectangle shows its picture, not the cloud's plain white.
    Wait(1000);
    ASSERT_TRUE(animation->IsRunning());
    const auto frame = platform::headless::ReadFrame();
    const RECT r = animation->GetRect();
    long coloured = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t p = frame.At(x, y);
            const int darkest = std::min({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
            coloured += darkest < 230;
        }
    EXPECT_GT(coloured, (r.right - r.left) * (r.bottom - r.top) / 20);
}

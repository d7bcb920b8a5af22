// The praise for a solved task as the child sees it: the cloud, and the animation playing on it.
#include "graphics/IMResourceManager.h"
#include "gui/IMTextureView.h"
#include "media/IMAnimationBase.h"
#include "support/ExerciseProgram.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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

// Each of the five animations, played on the cloud from its start to its end: its outermost pixels are the
// cloud's own white, so no rectangle marks where the picture ends, whatever moves across its edges.
TEST_F(Praise, AnimationEdgesMeltIntoTheCloud)
{
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    // The seeds that draw each of the five praises, found as the praise draws them.
    std::vector<unsigned> seeds(5, 0);
    for (unsigned seed = 1, found = 0; found < 5 && seed < 1000; ++seed) {
        std::srand(seed);
        const int index = static_cast<int>(std::rand() * 5.0 / (static_cast<double>(RAND_MAX) + 1.0));
        if (seeds[static_cast<std::size_t>(index)] == 0) {
            seeds[static_cast<std::size_t>(index)] = seed;
            ++found;
        }
    }
    auto channelsApart = [](std::uint32_t a, std::uint32_t b) {
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
        return worst;
    };
    for (std::size_t praise = 0; praise < seeds.size(); ++praise) {
        SCOPED_TRACE("praise " + std::to_string(praise));
        ASSERT_NE(seeds[praise], 0u);
        std::srand(seeds[praise]);
        app->ShowPraiseAt(137, 100);
        Pass();
        auto* animation = Find<IMAnimationBase<IMTheoraView>>([](IMAnimationBase<IMTheoraView>*) { return true; });
        ASSERT_NE(animation, nullptr);
        const RECT r = animation->GetRect();
        int worst = 0, frames = 0;
        std::string where;
        // The praise closes itself when the animation ends, which deletes the animation: it is found afresh.
        while (frames < 200) {
            animation = Find<IMAnimationBase<IMTheoraView>>([](IMAnimationBase<IMTheoraView>*) { return true; });
            if (!animation || !animation->IsRunning())
                break;
            Wait(80);
            // The frame after the animation's end shows the next screen, which is no animation's edge.
            animation = Find<IMAnimationBase<IMTheoraView>>([](IMAnimationBase<IMTheoraView>*) { return true; });
            if (!animation || !animation->IsRunning())
                break;
            ++frames;
            const auto frame = platform::headless::ReadFrame();
            // The picture's edge pixel beside the cloud's pixel two steps further out.
            auto compare = [&](int x, int y, int outX, int outY) {
                const int apart = channelsApart(frame.At(x, y), frame.At(outX, outY));
                if (apart > worst) {
                    worst = apart;
                    where = std::to_string(x) + "," + std::to_string(y) + " at frame " + std::to_string(frames);
                }
            };
            for (int x = r.left; x < r.right; ++x) {
                compare(x, r.top, x, r.top - 2);
                compare(x, r.bottom - 1, x, r.bottom + 1);
            }
            for (int y = r.top; y < r.bottom; ++y) {
                compare(r.left, y, r.left - 2, y);
                compare(r.right - 1, y, r.right + 1, y);
            }
        }
        EXPECT_GT(frames, 10) << "the animation played";
        EXPECT_LE(worst, 2) << "the picture's edge stands out from the cloud at " << where;
        // Let it end and close, and the next praise start afresh.
        for (int t = 0; t < 100 && Find<IMAnimationBase<IMTheoraView>>(
                                       [](IMAnimationBase<IMTheoraView>*) { return true; }) == animation;
             ++t)
            Wait(100);
    }
}

// A damaged instruction or praise video ends only the video: the help follows the instruction at once, the
// praise closes its task, and the exercise goes on.
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// The videos are replaced before the program starts, so it never sees the stored ones.
class DamagedVideo : public ExercisePlay {
protected:
    void BeforeProgram() override
    {
        // An Ogg page whose Theora header packet is nonsense: opening it raises a decoding error.
        const std::array<std::uint8_t, 27> header{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  1,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0};
        damaged.assign(header.begin(), header.end());
        // Keeps the header and fills up the rest, so the resource has a plausible length and isn't
        // refused merely for being short.
        damaged.resize(20000, 0x5A);
        for (const wchar_t* name :
             {kInstructionVideo, L"bravo_video", L"gotovo_video", L"molodec_video", L"otlichno_video", L"ura_video"})
            platform::ReplaceEmbeddedResourceForTesting(name, damaged);
    }
    void TearDown() override
    {
        // The program ends first, while the replacements are still in place. The list below must
        // name the same six videos as the one above, or a damaged one would be left behind for
        // later tests.
        ExercisePlay::TearDown();
        for (const wchar_t* name :
             {kInstructionVideo, L"bravo_video", L"gotovo_video", L"molodec_video", L"otlichno_video", L"ura_video"})
            platform::ReplaceEmbeddedResourceForTesting(name, {});
    }
    IMStaticPictureBase<IMTextureView>* Picture(const std::wstring& texture)
    {
        return Find<IMStaticPictureBase<IMTextureView>>([&](IMStaticPictureBase<IMTextureView>* p) {
            const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(p->GetTexture()));
            return p->HasTexture() && e && e->name == texture;
        });
    }
    std::vector<std::uint8_t> damaged;
};

TEST_F(DamagedVideo, TheExerciseGoesOnWithoutTheVideos)
{
    // Starts before the first video is opened, so that its error message is caught too.
    testing::internal::CaptureStderr();
    Type("Мила");
    Press(VK_RETURN);
    // A short wait on purpose: the help has to come without the time a video would take.
    Wait(200);
    ASSERT_NE(Picture(L"KEYSPACE"), nullptr) << "the help follows at once";
    Press(VK_SPACE);
    ASSERT_NE(TaskScreen(), nullptr);
    IMDialogBase<IMEmptyView>* first = TaskScreen();
    ArrangeTheFirstTask();
    Click(Button(kDoneButton));
    Wait(400);
    EXPECT_NE(TaskScreen(), nullptr);
    // Any task screen would satisfy the line above; comparing with the first one shows that the
    // exercise moved on.
    EXPECT_NE(TaskScreen(), first) << "the praise without its video still leads to the next task";
    EXPECT_EQ(Cloud(), nullptr);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_THAT(messages, testing::HasSubstr("video 117"));
    // The five praise videos share this ending, so the test needn't know which of them was chosen.
    EXPECT_THAT(messages, testing::HasSubstr("_video"));
}

}

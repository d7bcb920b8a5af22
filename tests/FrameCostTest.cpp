// What the exercise's screens cost in memory: the text of a screen is drawn from a few shared textures, so a
// frame changes the texture it samples a few dozen times, not once per character (on a software rasteriser
// every change keeps a state of its own, tens of megabytes a frame for a screen of text); and the pointer
// moving over pictures reads their texels without a copy of any picture.
#include "platform/render/SdlRenderDevice.h"
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"

namespace {

class FrameCost : public ExercisePlay {
protected:
    int SwitchesOfTheLastFrame()
    {
        auto* device = dynamic_cast<platform::SdlRenderDevice*>(g_engine->Device());
        return device ? device->TextureSwitchesInLastFrame() : -1;
    }
};

}

TEST_F(FrameCost, ScreensOfTextSwitchTexturesAFewDozenTimesAFrame)
{
    // The start screen with a name typed, then the first task with its note, its example and a menu open:
    // each shows hundreds of characters.
    Type("Мила");
    Move(POINT{740, 200});
    Passes(2);
    const int start = SwitchesOfTheLastFrame();
    EXPECT_GT(start, 0);
    EXPECT_LE(start, 20);

    Press(VK_RETURN);
    Press(VK_ESCAPE);
    ASSERT_NE(Explorer(), nullptr);
    Click(Button(kNoteButton));
    Click(Button(kExampleButton));
    Move(POINT{740, 200});
    Passes(2);
    const int task = SwitchesOfTheLastFrame();
    EXPECT_GT(task, 0);
    EXPECT_LE(task, 40);
}

TEST_F(FrameCost, ThePointerOverPicturesTakesNoCopyOfThem)
{
    // The start screen's background fills the window, so every move tests its texels.
    for (int i = 0; i < 20; ++i)
        Move(POINT{40 * i + 10, 30 * i + 5});
    Passes(2);
    std::size_t copied = 0;
    for (unsigned slot = 0; slot < g_engine->SlotCount(); ++slot)
        if (const TextureEntry* entry = g_engine->Entry(slot))
            copied += entry->sysCopy.size();
    EXPECT_EQ(copied, 0u);
}

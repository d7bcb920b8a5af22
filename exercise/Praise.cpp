// The praise for a solved task: a cloud, one of five voices drawn at random and the animation that goes
// with it; when the animation ends, the praise and the task screen close.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "graphics/IMResourceManager.h"
#include "gui/IMBuiltInTexture.h"
#include "gui/IMButtonBase.h"
#include "gui/IMRootControl.h"
#include "media/IMAnimationBase.h"

#include <boost/bind/bind.hpp>

#include <array>
#include <cstdlib>

namespace {

struct PraiseMedia {
    const wchar_t* voice;
    const wchar_t* animation;
};
constexpr std::array<PraiseMedia, 5> kPraise{{{L"bravo_sound", L"bravo_video"},
                                              {L"gotovo_sound", L"gotovo_video"},
                                              {L"molodec_sound", L"molodec_video"},
                                              {L"otlichno_sound", L"otlichno_video"},
                                              {L"ura_sound", L"ura_video"}}};

// The runtime's generator, seeded with the start time, spread evenly over the five praises whatever its
// largest value is.
int DrawPraise()
{
    return static_cast<int>(std::rand() * 5.0 / (static_cast<double>(RAND_MAX) + 1.0));
}

long CloseScreenAfterPraise(IMApp<App>* app)
{
    if (app->currentTaskScreen)
        app->currentTaskScreen->Close();
    return 0;
}

}

IMDialogBase<IMEmptyView>* IMApp<App>::BuildPraise(int x, int y)
{
    Dialog* praise = CreateDialog(window, 0, 0, window->Width(), window->Height());
    {
        const IMBuiltInTexture registration(L"oblako_png");
        praise->CreatePicture(x, y, L"oblako_png");
    }
    // Made after the cloud, so that it is drawn on the cloud and not hidden behind it.
    auto* animation = new IMAnimationBase<IMTheoraView>(praise);
    const int index = DrawPraise();
    if (index >= 0 && index < static_cast<int>(kPraise.size())) {
        if (g_engine) {
            CSoundSystem& sound = g_engine->Sound();
            sound.PlaySound(sound.OpenBuiltInSound(kPraise[static_cast<std::size_t>(index)].voice));
        }
        animation->OpenNamed(kPraise[static_cast<std::size_t>(index)].animation);
    }
    animation->framePeriod = 5000;
    animation->MoveTo(x + 93, y + 76);
    animation->Resize(320, 200);
    animation->ConnectEnd(boost::bind(&IMControl::Close, praise));
    animation->ConnectEnd(boost::bind(&CloseScreenAfterPraise, this));
    animation->Start();
    return praise;
}

long IMApp<App>::ShowPraiseAt(int x, int y)
{
    BuildPraise(x, y);
    return 0;
}

long IMApp<App>::ShowPraise()
{
    // The variant with a way out: a cross on the cloud's corner closes the praise at once.
    Dialog* praise = BuildPraise(137, 100);
    IMButton* exit = praise->CreateButton(137 + 506 - 30, 100 + 8, L"ExitButton", L"", L"", L"");
    exit->ConnectClick(boost::bind(&IMControl::Close, praise));
    return 0;
}

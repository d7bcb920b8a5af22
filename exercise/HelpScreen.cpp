// The help that follows the instruction video: a spoken explanation over a keyboard and a mouse, with the
// space bar blinking until Space ends it.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "graphics/IMResourceManager.h"
#include "gui/IMBuiltInTexture.h"
#include "gui/IMRootControl.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextureView.h"

#include <boost/bind/bind.hpp>

#include <map>

using boost::placeholders::_1;

namespace {

constexpr int kPictureLayer = 1000;
constexpr int kBlinkMs = 500;

// The blink timer each open help runs now, so that closing the help takes its timer along.
std::map<IMDialogBase<IMEmptyView>*, int>& BlinkTimers()
{
    static std::map<IMDialogBase<IMEmptyView>*, int> timers;
    return timers;
}

long StopBlinking(IMDialogBase<IMEmptyView>* owner)
{
    const auto it = BlinkTimers().find(owner);
    if (it == BlinkTimers().end())
        return 0;
    if (IMRootControl* root = owner->Root())
        root->RemoveTimer(it->second);
    BlinkTimers().erase(it);
    return 0;
}

}

long IMApp<App>::ShowHelp(Dialog* dialog, bool withNarration, bool withPictures)
{
    if (withNarration && g_engine) {
        CSoundSystem& sound = g_engine->Sound();
        const std::uint32_t id = sound.OpenBuiltInSound(L"ENDHELPSOUND");
        dialog->ConnectClosing(boost::bind(&StopSoundOf, id));
        sound.PlaySound(id);
        if (!withPictures) {
            // The help then ends with its narration.
            static const IMKeyboardEvent space(nullptr, WM_KEYDOWN, VK_SPACE, 0);
            sound.ConnectSoundEnd(id, boost::bind(&CloseOnSpace, boost::cref(space), dialog, &instructionShowing));
            return 0;
        }
    }
    if (!withNarration && !withPictures) {
        instructionShowing = false;
        dialog->Close();
        return 0;
    }
    IMStaticPictureBase<IMTextureView>* space = nullptr;
    for (const auto& [name, x, y] : {std::tuple{L"KEYBOARDPIC", 107, 347}, std::tuple{L"MOUSE", 500, 209},
                                     std::tuple{L"KEYSPACE", 237, 502}}) {
        const IMBuiltInTexture registration(name);
        space = dialog->CreatePicture(x, y, name, kPictureLayer, 0xFFFFFFFF);
    }
    const int id = window->AddTimer(kBlinkMs);
    window->ConnectTimer(id, boost::bind(&BlinkStep, id, space, dialog));
    BlinkTimers()[dialog] = id;
    dialog->ConnectClosing(boost::bind(&StopBlinking, dialog));
    window->ConnectKeyDown(boost::bind(&CloseOnSpace, _1, dialog, &instructionShowing));
    return 0;
}

long BlinkStep(int timerId, IMControl* control, IMDialogBase<IMEmptyView>* owner)
{
    IMRootControl* root = owner->Root();
    if (!root)
        return 0;
    root->RemoveTimer(timerId);
    if (owner->IsFrozen())
        return 0;
    if (control->IsHidden())
        control->Show();
    else
        control->Hide();
    const int next = root->AddTimer(kBlinkMs);
    root->ConnectTimer(next, boost::bind(&BlinkStep, next, control, owner));
    if (const auto it = BlinkTimers().find(owner); it != BlinkTimers().end())
        it->second = next;
    return 0;
}

// The help that follows the instruction video: a spoken explanation over a keyboard and a mouse on the
// screens' own background, the space bar blinking beside the written words that say to press it, until
// Space, or a click on the pictured space bar, ends it.
#include "exercise/IMApp.h"

#include "exercise/App.h"
#include "exercise/ScreenText.h"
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
// Where the yellow bar lies over the keyboard's space key; a click a little outside it still counts, for
// an unsteady hand.
constexpr RECT kSpaceBar{237, 502, 237 + 112, 502 + 14};
constexpr int kSpaceBarSlack = 4;
// The written words stand just under the keyboard's drawing (its picture is clear below row 187), below
// its space bar.
constexpr int kHelpLineTop = 544;

// The blink timer each open help runs now, so that closing the help takes its timer along.
std::map<IMDialogBase<IMEmptyView>*, int>& BlinkTimers()
{
    static std::map<IMDialogBase<IMEmptyView>*, int> timers;
    return timers;
}

// A release of the first button on the pictured space bar counts as Space. The help's dialog covers the
// whole window from its corner, so the event's position is the picture's too.
long SpaceBarClicked(const IMMouseEvent& e, IMDialogBase<IMEmptyView>* dialog, bool* flag)
{
    if (static_cast<UINT>(e.type) != WM_LBUTTONUP)
        return 0;
    if (e.x < kSpaceBar.left - kSpaceBarSlack || e.x >= kSpaceBar.right + kSpaceBarSlack ||
        e.y < kSpaceBar.top - kSpaceBarSlack || e.y >= kSpaceBar.bottom + kSpaceBarSlack)
        return 0;
    static const IMKeyboardEvent space(nullptr, WM_KEYDOWN, VK_SPACE, 0);
    return CloseOnSpace(space, dialog, flag);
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
    // The video's last picture is no part of the help: the help stands on the screens' own background, and
    // says in words what the blinking bar asks for, for a child who cannot hear the narration.
    const int width = dialog->Width();
    // On the video's layer, made after it, so drawn over it; the texts over the background likewise.
    dialog->CreatePicture(0, 0, L"DefaultBackGround")->Resize(width, dialog->Height());
    CentreText(AddText(dialog, CategoryCaption(), 14), width, 10);
    CentreText(AddText(dialog, CourseTitle(), 18, true), width, 35);
    IMStaticPictureBase<IMTextureView>* space = nullptr;
    for (const auto& [name, x, y] :
         {std::tuple{L"KEYBOARDPIC", 107, 347}, std::tuple{L"MOUSE", 500, 209}, std::tuple{L"KEYSPACE", 237, 502}}) {
        const IMBuiltInTexture registration(name);
        space = dialog->CreatePicture(x, y, name, kPictureLayer, 0xFFFFFFFF);
    }
    ScreenText* line = AddText(dialog, L"Нажми пробел, чтобы начать", 18, true);
    line->MoveTo((kSpaceBar.left + kSpaceBar.right) / 2 - line->Width() / 2, kHelpLineTop);
    dialog->ConnectMouseButton(boost::bind(&SpaceBarClicked, _1, dialog, &instructionShowing));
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

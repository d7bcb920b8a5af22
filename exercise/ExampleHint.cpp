// The example button's flash, stepped by a window timer that lives exactly as long as the helper.
#include "exercise/ExampleHint.h"

#include "gui/IMRootControl.h"
#include "platform/resources/ResourceNames.h"

#include <boost/bind/bind.hpp>

ExampleHint::ExampleHint(IMDialogBase<IMEmptyView>* screen, IMButton* button_)
    : IMViewControl<IMEmptyView>(screen, 0), button(button_)
{
    SetRect(RECT{0, 0, 0, 0});
}

ExampleHint::~ExampleHint()
{
    if (timerRoot && timerRoot == Root())
        timerRoot->RemoveTimer(timer);
}

long ExampleHint::Start()
{
    IMRootControl* root = Root();
    if (!root)
        return 0;
    if (!timer) {
        timerRoot = root;
        timer = root->AddTimer(kStepMs);
        root->ConnectTimer(timer, boost::bind(&ExampleHint::Step, this));
    }
    step = 1;
    Light(true);
    return 0;
}

long ExampleHint::Step()
{
    ++step;
    if (step > kSteps) {
        step = 0;
        Light(false);
        timerRoot->RemoveTimer(timer);
        timer = 0;
        return 0;
    }
    Light(step % 2 == 1);
    return 0;
}

void ExampleHint::Light(bool lit)
{
    // The lit look is the button's own picture under the pointer.
    if (lit)
        button->SetStateTextures(kExampleButtonHover, kExampleButtonHover, kExampleButtonHover, kExampleButtonPressed);
    else
        button->SetStateTextures(kExampleButton, kExampleButton, kExampleButtonHover, kExampleButtonPressed);
    button->UpdateLook();
}

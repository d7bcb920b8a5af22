// State textures are names; switching state sets the texture stored for the new state.
#include "gui/IMStateView.h"

void IMStateView::SetStateTextures(const std::wstring& normal, const std::wstring& disabled, const std::wstring& hover,
                                   const std::wstring& pressed)
{
    stateTextures[0] = normal;
    stateTextures[1] = disabled.empty() ? normal : disabled;
    stateTextures[3] = hover.empty() ? normal : hover;
    stateTextures[4] = pressed.empty() ? normal : pressed;
    SetTexture(stateTextures[state]);
}

void IMStateView::SetState(int newState)
{
    if (newState == state)
        return;
    SetTexture(stateTextures[newState]);
    state = newState;
}

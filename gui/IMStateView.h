// A texture view that shows one of several textures by a state number (0 normal, 1 disabled,
// 3 pointer over, 4 pressed).
#pragma once

#include "gui/IMTextureView.h"

#include <map>
#include <string>

class IMStateView : public IMTextureView {
public:
    // Empty names for the last three states mean "the normal texture".
    void SetStateTextures(const std::wstring& normal, const std::wstring& disabled, const std::wstring& hover,
                          const std::wstring& pressed);
    void SetState(int newState);
    int GetState() const { return state; }
    // The texture name of a state as given, empty when none was.
    std::wstring StateTexture(int which) const
    {
        const auto it = stateTextures.find(which);
        return it == stateTextures.end() ? std::wstring() : it->second;
    }

protected:
    int state = 0;
    std::map<int, std::wstring> stateTextures;
};

// Holds the registration of one of the program's built-in pictures under its own name while views take
// their references to it; the registration's reference goes with the holder, so only the views keep it.
#pragma once

#include <string>

class IMBuiltInTexture {
public:
    // Registers the built-in picture `name` (a known name only gains a reference).
    explicit IMBuiltInTexture(const std::wstring& name);
    ~IMBuiltInTexture();
    IMBuiltInTexture(const IMBuiltInTexture&) = delete;
    IMBuiltInTexture& operator=(const IMBuiltInTexture&) = delete;

    bool IsRegistered() const { return registered; }

private:
    std::wstring name;
    bool registered = false;
};

// The registry of live device contexts: each handle maps to the object it owns.
#include "platform/text/DeviceContext.h"

#include <map>
#include <utility>

namespace platform {

namespace {

std::map<HDC, std::unique_ptr<PlatformDeviceContext>>& Live()
{
    static std::map<HDC, std::unique_ptr<PlatformDeviceContext>> contexts;
    return contexts;
}

}

HDC AdoptContext(std::unique_ptr<PlatformDeviceContext> context)
{
    HDC hdc = context.get();
    if (hdc)
        Live().emplace(hdc, std::move(context));
    return hdc;
}

bool IsLiveContext(HDC hdc)
{
    return hdc && Live().count(hdc) != 0;
}

bool DropContext(HDC hdc)
{
    if (!IsLiveContext(hdc))
        return false;
    // The context is taken out of the registry before it is destroyed, so its destructor sees it gone.
    auto node = Live().extract(hdc);
    node.mapped().reset();
    return true;
}

bool AnyContext(const std::function<bool(const PlatformDeviceContext&)>& test)
{
    for (const auto& [handle, context] : Live()) {
        if (test(*context))
            return true;
    }
    return false;
}

}

// The installed backend.
#include "platform/window/Backend.h"

#include "platform/window/ScreenBackend.h"

namespace platform {

namespace {
std::unique_ptr<Backend>& Installed()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}
}

Backend& CurrentBackend()
{
    auto& backend = Installed();
    // Runs on first use and again on the first call after InstallBackend(nullptr). Installing
    // another backend destroys the current one, so references returned earlier then dangle.
    if (!backend)
        backend = std::make_unique<ScreenBackend>();
    return *backend;
}

void InstallBackend(std::unique_ptr<Backend> backend)
{
    Installed() = std::move(backend);
}

}

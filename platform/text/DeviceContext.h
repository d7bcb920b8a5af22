// The object behind a device context handle, and the registry of live contexts that lets every call refuse
// a stale or foreign handle instead of following it. Screen contexts are plain; printers derive from it.
#pragma once

#include "platform/text/Gdi.h"

#include <functional>
#include <memory>

struct PlatformDeviceContext {
    PlatformDeviceContext() = default;
    virtual ~PlatformDeviceContext() = default;
    PlatformDeviceContext(const PlatformDeviceContext&) = delete;
    PlatformDeviceContext& operator=(const PlatformDeviceContext&) = delete;

    // A printer's context is deleted with DeleteDC, never released with ReleaseDC.
    virtual bool IsPrinter() const { return false; }

    // The selected font.
    HGDIOBJ font = nullptr;
    // A default font that belongs to this context alone (a printer's); it acts as a stock object while the
    // context lives and is deleted with it.
    std::unique_ptr<PlatformFont> ownFont;
};

namespace platform {

// Takes ownership and returns the handle.
HDC AdoptContext(std::unique_ptr<PlatformDeviceContext> context);
// True for a handle of a live context.
bool IsLiveContext(HDC hdc);
// Deletes a live context; false for any other handle.
bool DropContext(HDC hdc);
// True when `test` holds for some live context.
bool AnyContext(const std::function<bool(const PlatformDeviceContext&)>& test);

}

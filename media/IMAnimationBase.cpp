// Pacing of animation views from the performance counter, and the wake-ups that keep the message loop
// running while frames fall due.
#include "media/IMAnimationBase.h"
#include "platform/Diagnostics.h"

#include "gui/IMRootControl.h"
#include "media/IMTheoraView.h"
#include "platform/Clock.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr std::int64_t kUnitsPerSecond = 60000;

// Counter ticks to 1/60000 s without overflowing for long runs.
std::int64_t ElapsedUnits(std::int64_t ticks, std::int64_t frequency)
{
    if (frequency <= 0)
        return 0;
    return ticks / frequency * kUnitsPerSecond + ticks % frequency * kUnitsPerSecond / frequency;
}

std::wstring Widen(const char* text)
{
    std::wstring out;
    for (; *text; ++text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return out;
}

}

template <class V>
bool IMAnimationBase<V>::OpenResource(int number)
{
    try {
        return V::OpenResource(number) && this->HasFrames();
    } catch (const std::runtime_error& error) {
        platform::Warn(L"IMAnimationBase: video " + std::to_wstring(number) + L": " + Widen(error.what()) + L"\n");
        return false;
    }
}

template <class V>
bool IMAnimationBase<V>::OpenNamed(const std::wstring& name)
{
    try {
        return V::OpenNamed(name) && this->HasFrames();
    } catch (const std::runtime_error& error) {
        platform::Warn(L"IMAnimationBase: video " + name + L": " + Widen(error.what()) + L"\n");
        return false;
    }
}

template <class V>
void IMAnimationBase<V>::Start()
{
    sigStart(IMEvent(this, EV_GENERIC));
    sigFrame(IMEvent(this, EV_GENERIC));
    running = true;
    forward = true;
    QueryPerformanceCounter(&startTime);
}

template <class V>
void IMAnimationBase<V>::End()
{
    running = false;
    sigEnd(IMEvent(this, EV_GENERIC));
}

template <class V>
void IMAnimationBase<V>::Tick()
{
    if (!running)
        return;
    // A view with nothing to show (no stream, no frame in it, or a decoding error) ends at once.
    if (!this->HasFrames()) {
        End();
        return;
    }
    std::int64_t now = 0, frequency = 1;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const std::int64_t period = std::max<std::int32_t>(framePeriod, 1);
    const std::int64_t elapsed = std::max<std::int64_t>(ElapsedUnits(now - startTime, frequency), 0);
    const std::int64_t frames = elapsed / period;
    const std::int64_t first = this->GetFirstFrame();
    const std::int64_t span = static_cast<std::int64_t>(this->GetLastFrame()) - first + 1;
    if (span <= 0) {
        End();
        return;
    }
    const std::int64_t target = first + frames % span;
    if (target != this->GetFrame()) {
        if (frames > span - 1) {
            End();
            return;
        }
        sigFrame(IMEvent(this, EV_GENERIC));
        try {
            this->ShowFrame(static_cast<int>(target));
        } catch (const std::runtime_error& error) {
            // Damaged data ends the animation instead of the program; the owner's end handler still runs.
            platform::Warn(L"IMAnimationBase: " + Widen(error.what()) + L"\n");
            End();
            return;
        }
    }
    // Wake the loop when the next frame falls due (or when the end can be seen), rounding up so that
    // the frame is due by then.
    if (IMRootControl* root = this->Root()) {
        const std::int64_t remaining = (frames + 1) * period - elapsed;
        const std::int64_t ms = (remaining * 1000 + kUnitsPerSecond - 1) / kUnitsPerSecond;
        root->RequestWakeWithin(static_cast<int>(std::clamp<std::int64_t>(ms, 0, 1000)));
    }
}

template class IMAnimationBase<IMTheoraView>;

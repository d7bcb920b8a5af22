// The sound device object handed out by DirectSoundCreate8: cooperative level and buffer creation over
// one audio output.
#pragma once

#include "platform/RefCounted.h"
#include "platform/audio/DirectSound.h"

#include <atomic>
#include <memory>

namespace platform {

class SoundOutput;

class SoundDevice final : public RefCounted<IDirectSound8> {
public:
    explicit SoundDevice(std::shared_ptr<SoundOutput> output);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    // A primary buffer (DSBCAPS_PRIMARYBUFFER, no size, no format) or a secondary one (see SoundBuffer).
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, void* outer) override;
    // DSSCL_NORMAL, DSSCL_PRIORITY or DSSCL_EXCLUSIVE for a window; DSSCL_WRITEPRIMARY is DSERR_UNSUPPORTED.
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

private:
    ~SoundDevice() override = default;

    const std::shared_ptr<SoundOutput> m_output;
};

}
